/*
 * Builds the exception classes, which record where an error arose and, in their printf-style
 * constructors, format a message. Those constructors first delegate to the plain one, which fills
 * in the location and type, and then call formatMessage. One macro defines the derived classes.
 * The report method sends a caught exception to the log as two entries.
 */
#include <orvan/diagnostics/Exception.h>

#include <orvan/diagnostics/Log.h>

#include <cstdio>

namespace Orvan {

namespace {

/// Every exception built on a thread formats through this one buffer.
constexpr std::size_t messageBufferSize = 4096;

// One buffer for each thread needs no lock, but the thread's next exception overwrites it, so the
// text is copied into message at once.
char* threadMessageBuffer() {
  thread_local char buffer[messageBufferSize];
  return buffer;
}

}  // namespace

Exception::Exception(const std::string& function_, const std::string& file_, int line_)
    : type("Exception"), file(file_), function(function_), line(line_) {}

Exception::Exception(const char* format, const std::string& function_, const std::string& file_,
                     int line_, ...)
    : Exception(function_, file_, line_) {
  va_list arguments;
  // The format's arguments come after the line number, because va_start must name the last fixed
  // parameter.
  va_start(arguments, line_);
  formatMessage(format, arguments);
  va_end(arguments);
}

Exception::~Exception() = default;

// Keeps at most 4095 bytes of text. A formatting error gives an empty message, not what an earlier
// exception left in the buffer.
void Exception::formatMessage(const char* format, va_list arguments) {
  char* buffer = threadMessageBuffer();
  // vsnprintf cuts at size - 1 bytes and always terminates.
  if (std::vsnprintf(buffer, messageBufferSize, format, arguments) < 0) buffer[0] = '\0';
  message = buffer;
}

std::string Exception::getMessage() const { return message; }

std::string Exception::getFullMessage() const {
  return message + ". (<" + type + "> error in function <" + function + ">, in file <" + file +
         ">, at line " + std::to_string(line) + ")\n";
}

void Exception::report(const std::string& function_, const std::string& file_, int line_) const {
  Core::Log::exception("Exception caught in function %s at %s:%d\n", function_.c_str(),
                       file_.c_str(), line_);
  // The description is data, never a format: percent signs in it stay as they are.
  Core::Log::exception("%s", getFullMessage().c_str());
}

// The type is set in the body, after the base constructors have set theirs, so the most derived
// name stays: ExceptionFile goes through Exception, ExceptionCore and ExceptionSystem first. The
// variadic constructor formats the message itself, since a "..." list cannot be handed on to the
// base's variadic constructor.
#define ORVAN_DEFINE_EXCEPTION(Name, Base)                                               \
  Name::Name(const std::string& function_, const std::string& file_, int line_)          \
      : Base(function_, file_, line_) {                                                  \
    type = #Name;                                                                        \
  }                                                                                      \
  Name::Name(const char* format, const std::string& function_, const std::string& file_, \
             int line_, ...)                                                             \
      : Name(function_, file_, line_) {                                                  \
    va_list arguments;                                                                   \
    va_start(arguments, line_);                                                          \
    formatMessage(format, arguments);                                                    \
    va_end(arguments);                                                                   \
  }                                                                                      \
  Name::~Name() = default;

ORVAN_DEFINE_EXCEPTION(ExceptionCore, Exception)
ORVAN_DEFINE_EXCEPTION(ExceptionSystem, ExceptionCore)
ORVAN_DEFINE_EXCEPTION(ExceptionConnectionClosed, ExceptionSystem)
ORVAN_DEFINE_EXCEPTION(ExceptionFile, ExceptionSystem)
ORVAN_DEFINE_EXCEPTION(ExceptionXml, ExceptionCore)
ORVAN_DEFINE_EXCEPTION(ExceptionShouldNotHappen, Exception)

#undef ORVAN_DEFINE_EXCEPTION

}  // namespace Orvan
