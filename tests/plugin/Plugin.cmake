# A plugin that links the library (statically, or the shared library in a
# shared build), loaded at run time by a test host that does not link it: on
# Linux with dlopen, on Windows with LoadLibraryW under Wine.
#
# The plugin is built as a plugin author would build one: hidden visibility,
# and --exclude-libs so that the symbols of the static archive (the standard
# library's templates that it instantiates among them) stay out of its
# dynamic symbol table. A static library that is not position-independent
# (ORVAN_PIC OFF) cannot go into a shared object: the tests are left out then.
if(NOT BUILD_SHARED_LIBS AND NOT ORVAN_PIC AND NOT WIN32)
  message(STATUS "Plugin tests left out: the static library is not position-independent (ORVAN_PIC OFF)")
  return()
endif()

add_library(orvan_test_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/Plugin.cpp)
target_link_libraries(orvan_test_plugin PRIVATE Orvan::Core orvan_test_warnings)
set_target_properties(orvan_test_plugin PROPERTIES
  PREFIX ""
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_options(orvan_test_plugin PRIVATE "LINKER:--exclude-libs,ALL")

add_executable(orvan_plugin_host_tests
  ${CMAKE_CURRENT_LIST_DIR}/PluginHostTest.cpp
  $<IF:$<BOOL:${WIN32}>,${CMAKE_CURRENT_SOURCE_DIR}/support/win32/Modules.cpp,${CMAKE_CURRENT_SOURCE_DIR}/support/posix/Modules.cpp>
)
# The host links neither the library nor the helpers that do.
target_link_libraries(orvan_plugin_host_tests PRIVATE orvan_test_environment GTest::gtest_main
  orvan_test_warnings ${CMAKE_DL_LIBS})
# The module that holds the library, which stays loaded once the library has
# started a thread: the plugin itself, or the shared library that it links.
target_compile_definitions(orvan_plugin_host_tests PRIVATE
  "ORVAN_TEST_PLUGIN=\"$<TARGET_FILE:orvan_test_plugin>\""
  "ORVAN_TEST_LIBRARY_MODULE=\"$<IF:$<BOOL:${BUILD_SHARED_LIBS}>,$<TARGET_FILE:orvan_core>,$<TARGET_FILE:orvan_test_plugin>>\"")
add_dependencies(orvan_plugin_host_tests orvan_test_plugin)
gtest_discover_tests(orvan_plugin_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES TIMEOUT 60)

# The plugin's exports: its entry points, and nothing that the library
# brought into it (what the plugin's own objects define is the plugin's).
add_test(NAME PluginExportsNoSymbolOfTheLibrary
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_exports.py ${CMAKE_NM} ${CMAKE_OBJDUMP}
    $<TARGET_FILE:orvan_test_plugin> $<TARGET_FILE:orvan_core> orvanPluginEscape orvanPluginSum orvanPluginRun
    -- $<TARGET_OBJECTS:orvan_test_plugin>)
