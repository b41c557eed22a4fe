// Catching everything without swallowing the end of a thread.
//
// On POSIX, pthread_exit and cancellation end a thread by unwinding its stack
// with a special exception. A handler that catches it and does not rethrow
// aborts the process, so every `catch (...)` of the library is preceded by
// this macro:
//
//   try {
//     work();
//   }
//   ORVAN_RETHROW_FORCED_UNWIND
//   catch (...) {
//     report();
//   }
//
// On Windows threads end without unwinding and the macro is empty.
#pragma once

#include <cstddef>

#if !defined(_WIN32) && defined(__GLIBCXX__)
#include <cxxabi.h>
#define ORVAN_RETHROW_FORCED_UNWIND \
  catch (abi::__forced_unwind&) {   \
    throw;                          \
  }
#else
#define ORVAN_RETHROW_FORCED_UNWIND
#endif
