// The Thread that the calling thread runs, for code that reports what ran where.
#pragma once

#include <string>

namespace Orvan {
namespace Core {

/// The name of the Thread whose `run` the calling thread is running; empty on
/// a thread that was not started through Thread (or once its Thread has been
/// destroyed from its own `run`).
std::string runningThreadName();

}  // namespace Core
}  // namespace Orvan
