# Packages made by cpack from an installed build: a Debian package on Linux, a
# zip on Windows. Each holds what `cmake --install` puts in the prefix: the
# library, the headers, the CMake package, the pkg-config file and the
# licence. A static build makes "orvancore-static", a shared build "orvancore";
# both install the same headers and CMake package, so the two Debian packages
# conflict with each other (a prefix of one's own may hold both; see README).
if(BUILD_SHARED_LIBS)
  set(CPACK_PACKAGE_NAME orvancore)
  set(orvan_other_package orvancore-static)
else()
  set(CPACK_PACKAGE_NAME orvancore-static)
  set(orvan_other_package orvancore)
endif()
set(CPACK_PACKAGE_VENDOR "The Orvan Core developers")
set(CPACK_PACKAGE_CONTACT "The Orvan Core developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  # The package installs where the build was configured to install.
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS ${orvan_other_package})
  find_program(ORVAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(BUILD_SHARED_LIBS AND ORVAN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

include(CPack)
