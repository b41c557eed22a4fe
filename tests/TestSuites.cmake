# One test program per module folder of the library.

orvan_add_test_suite(orvan_diagnostics_tests
  diagnostics/ExceptionTest.cpp
)

orvan_add_test_suite(orvan_thread_tests
  thread/MutexTest.cpp
  thread/SemaphoreTest.cpp
  thread/ThreadLocalValueTest.cpp
  thread/ThreadTest.cpp
  $<IF:$<BOOL:${WIN32}>,thread/support/win32/ThreadProbe.cpp,thread/support/posix/ThreadProbe.cpp>
)

orvan_add_test_suite(orvan_portable_thread_tests
  utils/SemaphoresTest.cpp
  utils/ThreadNamesTest.cpp
  utils/ThreadsTest.cpp
  $<IF:$<BOOL:${WIN32}>,thread/support/win32/ThreadProbe.cpp,thread/support/posix/ThreadProbe.cpp>
)
