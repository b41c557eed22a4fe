# Install rules: the library, its headers, a CMake package (Orvan::Core) with a
# version file, and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS orvan_core EXPORT OrvanCoreTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/orvan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(ORVAN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvanCore)
install(EXPORT OrvanCoreTargets NAMESPACE Orvan:: DESTINATION ${ORVAN_CMAKE_DIR})
configure_package_config_file(cmake/OrvanCoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrvanCoreConfig.cmake INSTALL_DESTINATION ${ORVAN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvanCoreConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrvanCoreConfig.cmake ${PROJECT_BINARY_DIR}/OrvanCoreConfigVersion.cmake
  DESTINATION ${ORVAN_CMAKE_DIR})

if(NOT BUILD_SHARED_LIBS)
  set(ORVAN_PC_CFLAGS "-DORVAN_STATIC")
endif()
configure_file(cmake/orvancore.pc.in ${PROJECT_BINARY_DIR}/orvancore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orvancore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
