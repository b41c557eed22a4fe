// The exception hierarchy of the library.
//
// Every failure that the library detects is thrown as one of these classes, by
// value, and caught by reference. Each object carries the name of its own class,
// the qualified name of the throwing function, the source file and line of the
// throw, and a message formatted printf-style. The classes live in namespace
// Orvan; none derives from std::exception, so standard-library exceptions pass
// through a `catch (Orvan::Exception&)` untouched.
//
// Exceptions may be built on any thread: the formatting buffer belongs to the
// calling thread, so construction takes no lock.
//
//   Exception
//   |- ExceptionCore            failures of the library's own logic
//   |  |- ExceptionSystem       failures reported by the operating system
//   |  |  |- ExceptionConnectionClosed
//   |  |  `- ExceptionFile
//   |  `- ExceptionXml
//   `- ExceptionShouldNotHappen
#pragma once

#include <orvan/Export.h>

#include <cstdarg>
#include <string>

namespace Orvan {

class ORVAN_API Exception {
 public:
  /// Stores the site; `type` is "Exception" and the message empty. The
  /// derived classes start from this form and format their message after it.
  Exception(const std::string& function, const std::string& file, int line);

  /// Stores the site and formats the message from `format` and the values
  /// that follow `line`. The format is always interpreted: a literal percent
  /// sign is written "%%". A message longer than 4095 bytes keeps its first
  /// 4095 bytes.
  Exception(const char* format, const std::string& function, const std::string& file, int line, ...)
      ORVAN_PRINTF(2, 6);

  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  virtual ~Exception();

  /// The formatted message.
  std::string getMessage() const;

  /// "<message>. (<type> error in function <function>, in file <file>, at
  /// line <line>)" followed by a line break (the angle brackets are literal).
  std::string getFullMessage() const;

  /// Logs at the exception level where the exception was caught (the three
  /// arguments name the catching code) and then getFullMessage() unchanged.
  void report(const std::string& function, const std::string& file, int line) const;

  /// The name of the most-derived class, such as "ExceptionFile".
  const std::string& getType() const { return type; }
  const std::string& getFunction() const { return function; }
  const std::string& getFile() const { return file; }
  int getLine() const { return line; }

 protected:
  /// Formats `message` from a format and an argument list, through the
  /// calling thread's 4096-byte buffer.
  void formatMessage(const char* format, va_list arguments) ORVAN_PRINTF(2, 0);

  std::string type;
  std::string file;
  std::string function;
  int line;
  std::string message;
};

/// Declares one derived exception class: the formatting constructor runs the
/// site-only base constructor, names the class in `type`, then formats.
#define ORVAN_DECLARE_EXCEPTION(Name, Base)                                                       \
  class ORVAN_API Name : public Base {                                                            \
   public:                                                                                        \
    Name(const char* format, const std::string& function, const std::string& file, int line, ...) \
        ORVAN_PRINTF(2, 6);                                                                       \
    Name(const Name&) = default;                                                                  \
    Name& operator=(const Name&) = default;                                                       \
    ~Name() override;                                                                             \
                                                                                                  \
   protected:                                                                                     \
    Name(const std::string& function, const std::string& file, int line);                         \
  }

ORVAN_DECLARE_EXCEPTION(ExceptionCore, Exception);
ORVAN_DECLARE_EXCEPTION(ExceptionSystem, ExceptionCore);
ORVAN_DECLARE_EXCEPTION(ExceptionConnectionClosed, ExceptionSystem);
ORVAN_DECLARE_EXCEPTION(ExceptionFile, ExceptionSystem);
ORVAN_DECLARE_EXCEPTION(ExceptionXml, ExceptionCore);
ORVAN_DECLARE_EXCEPTION(ExceptionShouldNotHappen, Exception);

#undef ORVAN_DECLARE_EXCEPTION

}  // namespace Orvan

/// Throws `ExceptionClass` with a message format, the qualified name of the
/// throwing function written as a literal, the current source file and line,
/// and the values for the format's placeholders:
///
///   ORVAN_THROW(ExceptionSystem, "error while creating directory %s",
///               "Orvan::Core::Portable::createDirectory", path.c_str());
#define ORVAN_THROW(ExceptionClass, format, function, ...) \
  throw ExceptionClass(format, function, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
