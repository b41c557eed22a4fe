// The Thread that the calling thread runs, for code that reports what ran where.
#pragma once

#include <string>
#include <string_view>

namespace Orvan {
namespace Core {

/// The name of the Thread whose `run` the calling thread is running; empty on
/// a thread that was not started through Thread (or once its Thread has been
/// destroyed from its own `run`).
std::string runningThreadName();

/// The same without a copy, for code that must not allocate; the text stays
/// valid while the calling thread runs that Thread's `run`.
std::string_view runningThreadNameView();

}  // namespace Core
}  // namespace Orvan
