/// @file
/// Symbol visibility of the library's public classes and functions.
///
/// ORVAN_API marks everything that a host links against. The static library
/// (the default) defines ORVAN_STATIC for its users and the macro is empty; a
/// shared build exports from the library and imports into its users.
///
/// Threads: macros only; nothing here runs.
#pragma once

#if defined(__MINGW32__) && defined(ORVAN_BUILDING_CORE)
// mingw's g++ marks for export the type information of a standard class that
// is declared after the first exported polymorphic class of a source file, so
// that a `catch (const std::exception&)` in the library would add
// std::exception's type information to the DLL's exports. Declared here, first,
// it stays out of them.
#include <exception>
#endif

#if defined(ORVAN_STATIC)
/// Marks a class or function of the interface: exported from the shared
/// library, imported into its users, nothing in the static one.
#define ORVAN_API
#elif defined(_WIN32)
#if defined(ORVAN_BUILDING_CORE)
#define ORVAN_API __declspec(dllexport)
#else
#define ORVAN_API __declspec(dllimport)
#endif
#else
#define ORVAN_API __attribute__((visibility("default")))
#endif

/// Lets the compiler check a printf-style format against its arguments.
/// The indices count from 1 and include `this` for member functions.
/// mingw's C++ runtime formats with its own ANSI printf, hence gnu_printf there.
#if defined(__MINGW32__)
#define ORVAN_PRINTF(formatIndex, firstArgument) \
  __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#elif defined(__GNUC__) || defined(__clang__)
#define ORVAN_PRINTF(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define ORVAN_PRINTF(formatIndex, firstArgument)
#endif
