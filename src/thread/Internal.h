// Marks the library's internal classes that are nested in exported ones, so
// that they stay out of the shared library's symbols (a nested class takes
// the visibility of the class around it).
#pragma once

#if defined(__GNUC__) && !defined(_WIN32)
#define ORVAN_INTERNAL __attribute__((visibility("hidden")))
#else
#define ORVAN_INTERNAL
#endif
