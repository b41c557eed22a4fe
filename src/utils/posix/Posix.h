// Gateway of the POSIX backend: the one header that brings in the system
// headers, and the helpers that every POSIX source of the platform layer shares.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// glibc 2.32 and later tell whether the process has ever started a second
// thread; elsewhere every stream lock is taken.
#if defined(__has_include)
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define ORVAN_KNOWS_SINGLE_THREADED 1
#endif
#endif

#include <cerrno>
