# One test program per module folder of the library.

orvan_add_test_suite(orvan_diagnostics_tests
  diagnostics/ExceptionTest.cpp
)

orvan_add_test_suite(orvan_thread_tests
  thread/MutexTest.cpp
)

orvan_add_test_suite(orvan_text_tests
  text/ConversionTest.cpp
  text/StringUtilsTest.cpp
  text/Utf8Test.cpp
  text/XmlEscapeTest.cpp
)
