/*
 * Rethrows the exception being handled to sort it by type, then logs the text that fits its kind.
 */
#include "thread/ReportFailure.h"

#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>

#include <exception>

namespace Orvan {
namespace Core {

void reportCaughtException(const char* function, const char* file, int line,
                           const char* otherwise) {
  try {
    // With no exception being handled, a bare throw ends the process through std::terminate.
    throw;
  } catch (const Exception& exception) {
    exception.report(function, file, line);
    Log::error("%s\n", exception.getMessage().c_str());
  } catch (const std::exception& exception) {
    // The text is data, never a format.
    Log::error("%s\n", exception.what());
  } catch (...) {
    Log::error("%s\n", otherwise);
  }
}

}  // namespace Core
}  // namespace Orvan
