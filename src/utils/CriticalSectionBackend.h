// What each backend of the platform layer provides for the critical section:
// the four functions of <orvan/utils/CriticalSection.h> themselves, since each
// is one system call on the lock path of every Mutex and a portable layer
// around them would only lengthen it. posix/CriticalSection.cpp and
// win32/CriticalSection.cpp define them. Every backend must give:
//
// - a re-entrant lock: the thread that holds it may enter again, and leaves it
//   as often as it entered;
// - a bounded spin (100 attempts) before a contended enter blocks, since the
//   sections that the library guards are short;
// - its lock object kept in CriticalSection::storage, its size and alignment
//   checked there with a static_assert;
// - no failure: initialising, entering, leaving and deleting report nothing
//   and throw nothing.
#pragma once

#include <orvan/utils/CriticalSection.h>
