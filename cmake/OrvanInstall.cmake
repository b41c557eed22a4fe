# Install rules: the library, its headers, the licence, a CMake package
# (Orvan::Core) with a version file, and a pkg-config file.
#
# A static and a shared build may be installed into one prefix. Each installs
# files of its own: the static library's targets in
# OrvanCoreTargets-static.cmake and "orvancore-static.pc", the shared
# library's in OrvanCoreTargets-shared.cmake and "orvancore.pc". The headers,
# the licence, OrvanCoreConfig.cmake and its version file are the same in both
# builds, so either may overwrite the other's.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(BUILD_SHARED_LIBS)
  set(ORVAN_LINKAGE shared)
else()
  set(ORVAN_LINKAGE static)
endif()

#
# Two components, which the Debian packages follow: "runtime", the shared
# library that programs load (the DLL on Windows), and "development",
# everything that building a host needs (headers, the static library, the
# .so link or the import library, the CMake package, pkg-config files, the
# licence). A plain `cmake --install` installs both.
install(TARGETS orvan_core EXPORT OrvanCoreTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY include/orvan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${ORVAN_GENERATED_INCLUDE_DIR}/orvan/Version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvan
  COMPONENT development)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

set(ORVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvanCore)
install(EXPORT OrvanCoreTargets NAMESPACE Orvan:: FILE OrvanCoreTargets-${ORVAN_LINKAGE}.cmake
  DESTINATION ${ORVAN_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/OrvanCoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrvanCoreConfig.cmake INSTALL_DESTINATION ${ORVAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvanCoreConfigVersion.cmake
  COMPATIBILITY ${ORVAN_VERSION_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/OrvanCoreConfig.cmake ${PROJECT_BINARY_DIR}/OrvanCoreConfigVersion.cmake
  DESTINATION ${ORVAN_CMAKE_DIR} COMPONENT development)

include(${CMAKE_CURRENT_LIST_DIR}/OrvanPkgConfig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvanPackage.cmake)
