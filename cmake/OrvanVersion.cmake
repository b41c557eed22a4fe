# The library's version in four places: the generated <orvan/Version.h>, the
# shared library's SONAME, the DLL's name and the CMake package's
# compatibility rule.
#
# While the major version is 0 every minor release may break the interface, so
# the minor number is part of the compatibility: SOVERSION is "0.MINOR" and the
# package version file accepts the same major and minor version only. From 1.0
# on, the major number alone decides (SOVERSION "MAJOR", same major version).
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(ORVAN_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(ORVAN_VERSION_COMPATIBILITY SameMajorVersion)
endif()

# One integer that orders versions, for the preprocessor: 0.2.0 is 200, 1.4.12
# is 10412.
math(EXPR ORVAN_VERSION_NUMBER
  "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")

set(ORVAN_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${ORVAN_GENERATED_INCLUDE_DIR}/orvan/Version.h @ONLY)
