# ORVAN_BUILD_TESTS: on by default when the project is the top-level one. The
# tests need GoogleTest (the system package, or for a cross build the sources
# named by ORVAN_GOOGLETEST_SOURCES) and CMake 3.20. When either is missing
# and nobody asked for the tests, they are left out with one status line; when
# ORVAN_BUILD_TESTS was set ON explicitly, configuring stops with the reason.
if(DEFINED ORVAN_BUILD_TESTS)
  set(orvan_tests_explicit TRUE)
else()
  set(orvan_tests_explicit FALSE)
endif()
option(ORVAN_BUILD_TESTS "Build the test suite" ${ORVAN_TOP_LEVEL})

if(ORVAN_BUILD_TESTS)
  set(orvan_tests_missing "")
  if(CMAKE_VERSION VERSION_LESS 3.20)
    set(orvan_tests_missing "CMake 3.20 or newer (this is ${CMAKE_VERSION})")
  elseif(CMAKE_CROSSCOMPILING)
    set(ORVAN_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
    if(NOT EXISTS ${ORVAN_GOOGLETEST_SOURCES}/CMakeLists.txt)
      set(orvan_tests_missing "the GoogleTest sources in ${ORVAN_GOOGLETEST_SOURCES} (Debian: googletest)")
    endif()
  else()
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
      set(orvan_tests_missing "GoogleTest (Debian: libgtest-dev)")
    endif()
  endif()

  if(NOT orvan_tests_missing STREQUAL "")
    if(orvan_tests_explicit)
      message(FATAL_ERROR "ORVAN_BUILD_TESTS is ON but the tests need ${orvan_tests_missing}: "
        "install it, or configure with -DORVAN_BUILD_TESTS=OFF")
    endif()
    message(STATUS "Tests left out: they need ${orvan_tests_missing} (-DORVAN_BUILD_TESTS=ON requires them)")
    set(ORVAN_BUILD_TESTS OFF CACHE BOOL "Build the test suite" FORCE)
  endif()
endif()
