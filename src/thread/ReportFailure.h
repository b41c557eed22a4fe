// Reporting an exception that an operation of the thread subsystem caught and
// must not let through: a job's callback that failed, a destructor.
#pragma once

#include <orvan/diagnostics/Exception.h>

#include <exception>

namespace Orvan {
namespace Core {

/// Logs the exception being handled; called inside a `catch (...)` after
/// ORVAN_RETHROW_FORCED_UNWIND. An Orvan::Exception is reported with
/// Exception::report, naming `function`, `file` and `line` as the place that
/// caught it, and its message is logged with Log::error; a standard exception
/// logs the text of `what()` with Log::error, as plain text; anything else
/// logs `otherwise` with Log::error.
void reportCaughtException(const char* function, const char* file, int line, const char* otherwise);

/// Runs `operation` for a destructor, which must not throw: an
/// Orvan::Exception or a standard exception that it throws is logged as above
/// and goes no further. The end of a thread (POSIX cancellation) is not
/// caught; it cannot pass a destructor anyway.
template <typename Operation>
void logFailureOf(Operation&& operation, const char* function, const char* file, int line) {
  try {
    operation();
  } catch (const Exception&) {
    reportCaughtException(function, file, line, "");
  } catch (const std::exception&) {
    reportCaughtException(function, file, line, "");
  }
}

}  // namespace Core
}  // namespace Orvan
