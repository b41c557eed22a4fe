#include "support/ProcessDetach.h"

namespace Orvan {
namespace Testing {

// The other threads run on through the exit handlers, and end with the
// process when the last of them has returned.
bool runAfterOtherThreadsEnd(void (*)()) { return false; }

}  // namespace Testing
}  // namespace Orvan
