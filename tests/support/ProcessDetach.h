// A call made once the system has ended every other thread of the exiting
// process, for the exit programs that check what the library does then.
#pragma once

namespace Orvan {
namespace Testing {

/// Has `callback` run when the exiting process detaches its DLLs, which
/// Windows does after it has ended every thread but the exiting one: from the
/// DllMain of a DLL of the tests, after the program's exit handlers. Answers
/// false, and nothing will run, where the system ends no thread before the
/// exit handlers (POSIX).
bool runAfterOtherThreadsEnd(void (*callback)());

}  // namespace Testing
}  // namespace Orvan
