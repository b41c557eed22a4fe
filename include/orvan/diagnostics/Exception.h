/// @file
/// The exception hierarchy of the library.
///
/// Every failure that the library detects is thrown as one of these classes, by
/// value, and caught by reference. Each object carries the name of its own class,
/// the qualified name of the throwing function, the source file and line of the
/// throw, and a message formatted printf-style. The classes live in namespace
/// Orvan; none derives from std::exception, so standard-library exceptions pass
/// through a `catch (Orvan::Exception&)` untouched.
///
/// ```
/// Exception
/// |- ExceptionCore            failures of the library's own logic
/// |  |- ExceptionSystem       failures reported by the operating system
/// |  |  |- ExceptionConnectionClosed
/// |  |  `- ExceptionFile
/// |  `- ExceptionXml
/// `- ExceptionShouldNotHappen
/// ```
///
/// Threads: exceptions may be built on any thread, also at once: the formatting
/// buffer belongs to the calling thread, so construction takes no lock. An
/// exception object is a value like a string: one thread at a time uses it, and
/// a copy may be handed to another thread.
#pragma once

#include <orvan/Export.h>

#include <cstdarg>
#include <string>

namespace Orvan {

/// The root of the library's exceptions: a message and the site of the throw.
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

  /// Copies the site and the message.
  Exception(const Exception&) = default;
  /// Copies the site and the message.
  Exception& operator=(const Exception&) = default;
  /// Releases the texts.
  virtual ~Exception();

  /// The formatted message.
  std::string getMessage() const;

  /// The whole report, followed by a line break: "MESSAGE. (TYPE error in
  /// function FUNCTION, in file FILE, at line LINE)", each word in capitals
  /// standing for that part.
  std::string getFullMessage() const;

  /// Logs at the exception level where the exception was caught (the three
  /// arguments name the catching code) and then getFullMessage() unchanged.
  void report(const std::string& function, const std::string& file, int line) const;

  /// The name of the most-derived class, such as "ExceptionFile".
  const std::string& getType() const { return type; }
  /// The qualified name of the throwing function, as the thrower wrote it.
  const std::string& getFunction() const { return function; }
  /// The source file of the throw, as the compiler named it.
  const std::string& getFile() const { return file; }
  /// The source line of the throw.
  int getLine() const { return line; }

 protected:
  /// Formats `message` from a format and an argument list, through the
  /// calling thread's 4096-byte buffer.
  void formatMessage(const char* format, va_list arguments) ORVAN_PRINTF(2, 0);

  /// The class name that getType answers; a derived constructor sets it.
  std::string type;
  /// See getFile.
  std::string file;
  /// See getFunction.
  std::string function;
  /// See getLine.
  int line;
  /// See getMessage.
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

/// Failures of the library's own logic: a bad argument, a refused state.
ORVAN_DECLARE_EXCEPTION(ExceptionCore, Exception);
/// Failures that the operating system reported.
ORVAN_DECLARE_EXCEPTION(ExceptionSystem, ExceptionCore);
/// The peer of a connection has closed it.
ORVAN_DECLARE_EXCEPTION(ExceptionConnectionClosed, ExceptionSystem);
/// Failures of a file: opening, reading, writing, closing.
ORVAN_DECLARE_EXCEPTION(ExceptionFile, ExceptionSystem);
/// Failures of the XML writer's use: an operation on the current element while
/// none is open.
ORVAN_DECLARE_EXCEPTION(ExceptionXml, ExceptionCore);
/// A state that the thrower's own logic rules out; the library throws none.
ORVAN_DECLARE_EXCEPTION(ExceptionShouldNotHappen, Exception);

#undef ORVAN_DECLARE_EXCEPTION

}  // namespace Orvan

/// Throws `ExceptionClass` with a message format, the qualified name of the
/// throwing function written as a literal, the current source file and line,
/// and the values for the format's placeholders:
///
///   ORVAN_THROW(ExceptionSystem, "error while creating directory %s",
///               "Orvan::Core::Portable::createDirectory", path.c_str());
///
/// Up to 61 values may follow the function. The expansion is the same
/// constructor call with and without values, in C++17 as well: the macro counts
/// its arguments instead of relying on __VA_OPT__ (C++20) or the GNU comma
/// extension, and never leaves a variadic parameter empty, so that a consumer
/// built with -Wpedantic gets no warning.
#define ORVAN_THROW(ExceptionClass, ...) \
  ORVAN_THROW_EXPAND_(                   \
      ORVAN_THROW_SELECT_(__VA_ARGS__, ORVAN_THROW_CANDIDATES_)(ExceptionClass, __VA_ARGS__))

// Implementation of ORVAN_THROW. ORVAN_THROW_SELECT_ expands the candidate list
// behind the caller's arguments, and ORVAN_THROW_PICK_ answers the 64th element
// of the result: ORVAN_THROW_PLAIN_ after a format and a function alone,
// ORVAN_THROW_WITH_VALUES_ after one value or more. ORVAN_THROW_EXPAND_ forces a
// rescan, for preprocessors that hand __VA_ARGS__ on as a single argument.
#define ORVAN_THROW_EXPAND_(x) x
#define ORVAN_THROW_SELECT_(...) ORVAN_THROW_EXPAND_(ORVAN_THROW_PICK_(__VA_ARGS__))
#define ORVAN_THROW_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, \
                          _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30,  \
                          _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44,  \
                          _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58,  \
                          _59, _60, _61, _62, _63, chosen, ...)                                  \
  chosen
#define ORVAN_THROW_VALUES_8_                                                       \
  ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_,     \
      ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_, \
      ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_
#define ORVAN_THROW_CANDIDATES_                                                               \
  ORVAN_THROW_VALUES_8_, ORVAN_THROW_VALUES_8_, ORVAN_THROW_VALUES_8_, ORVAN_THROW_VALUES_8_, \
      ORVAN_THROW_VALUES_8_, ORVAN_THROW_VALUES_8_, ORVAN_THROW_VALUES_8_,                    \
      ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_,           \
      ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_WITH_VALUES_, ORVAN_THROW_PLAIN_,                 \
      ORVAN_THROW_MISSING_FUNCTION_, ORVAN_THROW_MISSING_FUNCTION_
#define ORVAN_THROW_PLAIN_(ExceptionClass, format, function) \
  throw ExceptionClass(format, function, __FILE__, __LINE__)
#define ORVAN_THROW_WITH_VALUES_(ExceptionClass, format, function, ...) \
  throw ExceptionClass(format, function, __FILE__, __LINE__, __VA_ARGS__)
