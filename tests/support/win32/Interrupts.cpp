// Windows has neither a limit on open descriptors that a process can lower
// nor signals that interrupt system calls: both faults are unavailable, and so
// are the limits of a child process.
#include "support/Interrupts.h"

namespace Orvan {
namespace Testing {

DescriptorBlock::DescriptorBlock() = default;
DescriptorBlock::~DescriptorBlock() = default;

SignalInterrupter::SignalInterrupter() = default;
SignalInterrupter::~SignalInterrupter() = default;

bool SignalInterrupter::interruptOnce() { return false; }

int SignalInterrupter::handled() const { return 0; }

bool limitThisProcess(unsigned int, std::uint64_t) { return false; }

}  // namespace Testing
}  // namespace Orvan
