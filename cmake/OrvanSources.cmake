# The library's sources, by module folder. The platform layer's backend is
# picked here with explicit lists: POSIX everywhere but Windows.

set(ORVAN_CORE_SOURCES
  src/core/SingletonInterface.cpp
)

set(ORVAN_DIAGNOSTICS_SOURCES
  src/diagnostics/Exception.cpp
)

set(ORVAN_THREAD_SOURCES
  src/thread/Mutex.cpp
  src/thread/Semaphore.cpp
  src/thread/Thread.cpp
  src/thread/ThreadLock.cpp
  src/thread/ThreadSafe.cpp
)

set(ORVAN_IO_SOURCES
)

set(ORVAN_TEXT_SOURCES
)

# Portable logic of the platform layer, the same on every system.
set(ORVAN_UTILS_SOURCES
  src/utils/ThreadNames.cpp
)

set(ORVAN_UTILS_POSIX_SOURCES
  src/utils/posix/CriticalSection.cpp
  src/utils/posix/Semaphores.cpp
  src/utils/posix/Threads.cpp
)

set(ORVAN_UTILS_WIN32_SOURCES
  src/utils/win32/CriticalSection.cpp
  src/utils/win32/Semaphores.cpp
  src/utils/win32/Threads.cpp
)

# System libraries that the Win32 backend imports from.
set(ORVAN_WIN32_LIBRARIES
)

set(ORVAN_SOURCES
  ${ORVAN_CORE_SOURCES}
  ${ORVAN_DIAGNOSTICS_SOURCES}
  ${ORVAN_THREAD_SOURCES}
  ${ORVAN_IO_SOURCES}
  ${ORVAN_TEXT_SOURCES}
  ${ORVAN_UTILS_SOURCES}
)
if(WIN32)
  list(APPEND ORVAN_SOURCES ${ORVAN_UTILS_WIN32_SOURCES})
else()
  list(APPEND ORVAN_SOURCES ${ORVAN_UTILS_POSIX_SOURCES})
endif()
