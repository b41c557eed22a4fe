# One test program per module folder of the library.

orvan_add_test_suite(orvan_diagnostics_tests
  diagnostics/ExceptionTest.cpp
)

orvan_add_test_suite(orvan_thread_tests
  thread/MutexTest.cpp
)

orvan_add_test_suite(orvan_IO_tests
  IO/FileTest.cpp
  IO/RegularFileTest.cpp
  IO/WriterTest.cpp
)

orvan_add_test_suite(orvan_utils_files_tests
  utils/FilesystemTest.cpp
  utils/PathsTest.cpp
)

orvan_add_test_suite(orvan_text_tests
  text/ConversionTest.cpp
  text/StringUtilsTest.cpp
  text/Utf8Test.cpp
  text/XmlEscapeTest.cpp
)

orvan_add_test_suite(orvan_core_tests
  core/ModuleTest.cpp
  core/SingletonTest.cpp
)

orvan_add_test_suite(orvan_IO_memory_tests
  IO/MemoryStreamTest.cpp
)

orvan_add_test_suite(orvan_template_tests
  template/SerializerTest.cpp
)

orvan_add_test_suite(orvan_types_tests
  types/DateTest.cpp
)

orvan_add_test_suite(orvan_properties_tests
  properties/HostModuleExampleTest.cpp
  properties/PropertiesOwnerTest.cpp
  properties/PropertyBinaryTest.cpp
  properties/PropertyTextTest.cpp
)
