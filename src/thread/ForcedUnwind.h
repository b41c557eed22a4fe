// Catching everything without swallowing the end of a thread.
//
// On POSIX, pthread_exit and cancellation end a thread by unwinding its stack
// with a special exception that is no C++ object. A handler that catches it and
// does not rethrow aborts the process, so every `catch (...)` of the library
// starts with this macro:
//
//   try {
//     work();
//   } catch (...) {
//     ORVAN_RETHROW_FORCED_UNWIND();
//     report();
//   }
//
// Inside a handler, std::current_exception is empty only for an exception that
// the C++ runtime does not own: the end of a thread, or one thrown by another
// language, which must not be swallowed either. This test stands in for a
// `catch (abi::__forced_unwind&)` clause, whose binding of a reference to the
// object-less exception the undefined-behaviour sanitizer rejects.
//
// On Windows threads end without unwinding and the macro does nothing.
#pragma once

#include <exception>

#if !defined(_WIN32)
#define ORVAN_RETHROW_FORCED_UNWIND()     \
  do {                                    \
    if (!std::current_exception()) throw; \
  } while (false)
#else
#define ORVAN_RETHROW_FORCED_UNWIND() \
  do {                                \
  } while (false)
#endif
