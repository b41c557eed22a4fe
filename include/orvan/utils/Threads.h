/// @file
/// Operating-system threads of the platform layer.
///
/// These functions start, name, join, kill and end threads, and turn every
/// failure into an ExceptionSystem. A ThreadHandle is a small value copied
/// freely; the thread it names stays known to the system from createThread until
/// joinThread reaps it, whatever way the thread ended, so every thread that was
/// created must be joined exactly once. `Thread` is the class that the rest of
/// the library uses; nothing else calls these functions.
///
/// Threads: the functions may be called from any thread and take no lock of
/// their own; one thread joins a given thread, once.
#pragma once

#include <orvan/Export.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {
namespace Portable {

/// Names one operating-system thread: the system handle and the thread
/// identifier, kept by the backend in opaque storage that it checks at compile
/// time. A value-initialised handle (`ThreadHandle{}`) names no thread.
struct ThreadHandle {
  /// The backend's handle and identifier, opaque here.
  alignas(8) unsigned char storage[16];
};

/// The function that a new thread runs; its result is the thread's exit code.
using ThreadEntry = std::uint32_t (*)(void* argument);

/// Starts a thread that runs `entry(argument)` at once, with the default stack
/// size. Throws ExceptionSystem "error while creating a new thread" when the
/// system cannot create it.
ORVAN_API ThreadHandle createThread(ThreadEntry entry, void* argument);

/// Waits without time limit for the thread to end and releases it; the handle
/// is invalid afterwards. When `exitCode` is given it receives the value that
/// the entry returned, or 0 for a thread ended by exitThread or
/// terminateThread. Throws ExceptionSystem "unable to join a thread" when the
/// wait, the reading of the exit code or the release fails (a thread that joins
/// itself fails on POSIX).
ORVAN_API void joinThread(ThreadHandle handle, std::uint32_t* exitCode = nullptr);

/// Asks the system to kill the thread with exit code 0; the thread must still
/// be joined. Throws ExceptionSystem "error while terminating thread".
/// @note On Windows the thread stops wherever it is, without running any
/// destructor. On POSIX this is a cancellation: it takes effect at the thread's
/// next cancellation point (a semaphore wait is one), where the thread unwinds
/// its stack and ends; the call itself does not wait for that.
ORVAN_API void terminateThread(ThreadHandle handle);

/// Ends the calling thread with exit code 0.
/// @note On POSIX the stack of the calling thread unwinds (destructors run); on
/// Windows it does not.
[[noreturn]] ORVAN_API void exitThread();

/// Makes `name` visible to a debugger and to system tools where the platform
/// allows it. Reports no failure; without a debugger nothing is printed.
/// @note On Windows the name is announced through the debugger's naming
/// exception and set as the thread description. On Linux a thread name holds at
/// most 15 bytes: a longer name keeps its head and its tail (where the number
/// that tells threads apart usually stands) joined by "~".
ORVAN_API void setThreadName(ThreadHandle handle, const std::string& name);

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
