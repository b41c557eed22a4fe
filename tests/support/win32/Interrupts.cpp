// Windows has neither a limit on open descriptors that a process can lower
// nor signals that interrupt system calls: both faults are unavailable.
#include "support/Interrupts.h"

namespace Orvan {
namespace Testing {

DescriptorBlock::DescriptorBlock() = default;
DescriptorBlock::~DescriptorBlock() = default;

SignalInterrupter::SignalInterrupter() = default;
SignalInterrupter::~SignalInterrupter() = default;

bool SignalInterrupter::interruptOnce() { return false; }

int SignalInterrupter::handled() const { return 0; }

}  // namespace Testing
}  // namespace Orvan
