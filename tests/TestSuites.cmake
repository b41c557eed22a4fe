# One test program per module folder of the library.

orvan_add_test_suite(orvan_diagnostics_tests
  diagnostics/ConsoleTest.cpp
  diagnostics/ExceptionTest.cpp
  diagnostics/JsonLinesSinkTest.cpp
  diagnostics/LogSinkTest.cpp
  diagnostics/LogTest.cpp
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
  utils/ThreadExitTest.cpp
  utils/ThreadNamesTest.cpp
  utils/ThreadsTest.cpp
  $<IF:$<BOOL:${WIN32}>,thread/support/win32/ThreadProbe.cpp,thread/support/posix/ThreadProbe.cpp>
)

orvan_add_test_suite(orvan_IO_tests
  IO/FileTest.cpp
  IO/RegularFileTest.cpp
  IO/WriterTest.cpp
)

orvan_add_test_suite(orvan_utils_files_tests
  utils/FilesystemTest.cpp
  utils/LongPathsTest.cpp
  utils/PathsTest.cpp
)

orvan_add_test_suite(orvan_text_tests
  text/ConversionTest.cpp
  text/StringUtilsTest.cpp
  text/Utf8Test.cpp
  text/WideToUtf8Test.cpp
  text/XmlEscapeTest.cpp
)

orvan_add_test_suite(orvan_core_tests
  core/CoreSettingsTest.cpp
  core/ModuleTest.cpp
  core/OrvanCoreTest.cpp
  core/SingletonTest.cpp
  core/SingletonTwin.cpp
  core/StaleTemporaryDirectoriesTest.cpp
)
# A session of its own for the tests of left-over temporary folders, run as a
# child process beside the test program.
add_executable(orvan_session_child core/SessionChild.cpp)
target_link_libraries(orvan_session_child PRIVATE Orvan::Core orvan_test_warnings)
add_dependencies(orvan_core_tests orvan_session_child)
target_compile_definitions(orvan_core_tests PRIVATE
  "ORVAN_SESSION_CHILD=\"$<TARGET_FILE_NAME:orvan_session_child>\"")
# The file of the module that holds the library, for the installation-folder
# check: the shared library itself, or the test program it is linked into.
target_compile_definitions(orvan_core_tests PRIVATE
  "ORVAN_TEST_LIBRARY_MODULE=\"$<IF:$<BOOL:${BUILD_SHARED_LIBS}>,$<TARGET_FILE_NAME:orvan_core>,$<TARGET_FILE_NAME:orvan_core_tests>>\"")

orvan_add_test_suite(orvan_utils_process_tests
  utils/ClockTest.cpp
  utils/ProcessTest.cpp
  utils/RandomTest.cpp
  utils/SessionIdTest.cpp
)

# The registry tests read values that, on Windows, the fixture below stores in
# the registry of the tests' Wine prefix (reg.exe, run through the same wrapper
# as the tests); elsewhere each test writes registry files of its own.
orvan_add_test_suite(orvan_utils_registry_tests
  utils/RegistryFileTest.cpp
  utils/RegistryTest.cpp
  PROPERTIES FIXTURES_REQUIRED orvan_registry_values
)
if(WIN32)
  if(CMAKE_CROSSCOMPILING)
    set(orvan_reg ${PROJECT_SOURCE_DIR}/cmake/emulators/wine-run ${CMAKE_BINARY_DIR}/wineprefix reg)
  else()
    set(orvan_reg reg)
  endif()
  set(orvan_registry_key "HKCU\\Software\\Orvan Software\\OrvanRegistryTest")
  set(orvan_registry_seeds
    "top|HKCU\\Software\\Orvan Software|/v|OrvanRegistryTestTopLevel|REG_SZ|top level"
    "default|${orvan_registry_key}|/ve|REG_SZ|default text"
    "greeting|${orvan_registry_key}|/v|Greeting|REG_SZ|hello registry"
    "number|${orvan_registry_key}|/v|Number|REG_DWORD|42"
    "machine|HKLM\\Software\\Orvan Software\\OrvanRegistryTest|/v|Greeting|REG_SZ|hello machine"
  )
  foreach(seed IN LISTS orvan_registry_seeds)
    string(REPLACE "|" ";" seed "${seed}")
    list(POP_FRONT seed name key)
    list(POP_BACK seed data type)
    add_test(NAME orvan_registry_seed_${name}
      COMMAND ${orvan_reg} add ${key} ${seed} /t ${type} /d ${data} /f)
    set_tests_properties(orvan_registry_seed_${name} PROPERTIES FIXTURES_SETUP orvan_registry_values)
  endforeach()
  add_test(NAME orvan_registry_cleanup
    COMMAND ${orvan_reg} delete "HKCU\\Software\\Orvan Software" /f)
  add_test(NAME orvan_registry_cleanup_machine
    COMMAND ${orvan_reg} delete "HKLM\\Software\\Orvan Software" /f)
  set_tests_properties(orvan_registry_cleanup orvan_registry_cleanup_machine
    PROPERTIES FIXTURES_CLEANUP orvan_registry_values)
endif()

# A forEach whose function takes the index by non-const reference does not
# compile, and says why.
foreach(parameter IN ITEMS "int&" "auto&")
  string(MAKE_C_IDENTIFIER "${parameter}" name)
  add_test(NAME ParallelForEachRefusesAnIndexBy_${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only "-DFOREACH_PARAMETER=${parameter}"
      -I${PROJECT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/thread/compile/ForEachIndexByReference.cpp)
  set_tests_properties(ParallelForEachRefusesAnIndexBy_${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "forEach hands each index by value")
endforeach()

orvan_add_test_suite(orvan_IO_memory_tests
  IO/MemoryStreamTest.cpp
)

orvan_add_test_suite(orvan_template_tests
  template/EmitterTest.cpp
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

orvan_add_test_suite(orvan_widexml_tests
  widexml/LoadTest.cpp
  widexml/ParserTest.cpp
  widexml/RenderTest.cpp
  widexml/DepthTest.cpp
  widexml/OptionsTest.cpp
  widexml/ErrorTest.cpp
  widexml/EntityTest.cpp
  widexml/EscapedStringTest.cpp
  widexml/NodeMemoryTest.cpp
)

target_compile_definitions(orvan_widexml_tests PRIVATE
  ORVAN_WIDEXML_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/widexml/corpus")
# The corpus that the wide XML parser reads with every option on must be
# well-formed XML in the judgement of xmllint.
if(NOT CMAKE_CROSSCOMPILING)
  file(GLOB orvan_widexml_corpus CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/widexml/corpus/*.xml)
  add_test(NAME widexml_corpus_is_well_formed COMMAND xmllint --noout --nonet ${orvan_widexml_corpus})
endif()

orvan_add_test_suite(orvan_template_tree_tests
  template/TreeElementTest.cpp
)

# The XML writer's tests write a table of documents into the build folder; a
# native step then hands them to xmllint, also for the Windows build, whose
# tests run under Wine. Every test of the suite is a set-up of that step.
orvan_add_test_suite(orvan_xml_tests
  xml/XmlWellFormedTest.cpp
  xml/XmlWriterTest.cpp
  PROPERTIES FIXTURES_SETUP orvan_xml_documents
)
set(orvan_xml_documents ${CMAKE_CURRENT_BINARY_DIR}/xml-documents)
target_compile_definitions(orvan_xml_tests PRIVATE ORVAN_XML_DOCUMENTS_DIR="${orvan_xml_documents}")
foreach(kind IN ITEMS well-formed not-well-formed)
  add_test(NAME orvan_xml_${kind}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/xml/check-xml ${kind} ${orvan_xml_documents}/${kind})
  set_tests_properties(orvan_xml_${kind} PROPERTIES FIXTURES_REQUIRED orvan_xml_documents)
endforeach()

orvan_add_test_suite(orvan_network_tests
  network/SocketTest.cpp
)

orvan_add_test_suite(orvan_database_tests
  database/DataBaseTest.cpp
  database/DestroyRangesTest.cpp
  database/IndexProviderTest.cpp
)

orvan_add_test_suite(orvan_parallel_tests
  thread/ParallelCancelTest.cpp
  thread/ParallelFailuresTest.cpp
  thread/ParallelForEachTest.cpp
  thread/ParallelHelpingTest.cpp
  thread/JobBlocksTest.cpp
  thread/ParallelTest.cpp
  thread/ProgressTest.cpp
)

# Stress tests: every size is scaled by ORVAN_STRESS_SCALE (1, the default, =
# the full sizes). The test presets set a small scale; scripts/test runs the
# "stress" label again at a larger one in the release and thread-sanitizer
# builds.
orvan_add_test_suite(orvan_stress_tests
  stress/DataBaseStressTest.cpp
  stress/LogStressTest.cpp
  stress/ParallelStressTest.cpp
  stress/SemaphoreStressTest.cpp
  stress/SingletonStressTest.cpp
  PROPERTIES LABELS stress
)

# Faults from outside: unwritable session logs, files and standard output,
# broken connections, damaged or hostile registry files.
orvan_add_test_suite(orvan_fault_tests
  faults/ConsoleFaultTest.cpp
  faults/FileFaultTest.cpp
  faults/RegistryFaultTest.cpp
  faults/SessionLogFaultTest.cpp
  faults/SocketFaultTest.cpp
)

# Hosts that return from main without destroying the singletons and use the
# library from static destructors, atexit handlers and pool jobs that still run
# while the process exits.
orvan_add_exit_program(orvan_exit_static_destructor exit/StaticDestructorLogs.cpp)
orvan_add_exit_program(orvan_exit_atexit_handler exit/AtExitLogs.cpp)
orvan_add_exit_program(orvan_exit_running_job exit/JobLogsDuringExit.cpp)
# On Windows a DLL of the tests logs from its detach, after the system ended
# the pool's workers.
orvan_add_exit_program(orvan_exit_sink_held exit/SinkHeldWhenWorkersEnd.cpp)
target_include_directories(orvan_exit_sink_held PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
if(WIN32)
  add_library(orvan_process_detach SHARED support/win32/ProcessDetach.cpp)
  target_include_directories(orvan_process_detach PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(orvan_exit_sink_held PRIVATE orvan_process_detach)
else()
  target_sources(orvan_exit_sink_held PRIVATE support/posix/ProcessDetach.cpp)
endif()
