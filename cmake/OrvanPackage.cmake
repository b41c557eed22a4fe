# Packages made by cpack from installed builds.
#
# Windows: a zip of one build's `cmake --install`, "orvancore-static" from a
# static build, "orvancore" from a DLL build.
#
# Linux: the two Debian packages of a library, named as Debian names them, and
# made in the shared build:
# - liborvancore<SOVERSION> (liborvancore0.2): the shared library alone (the
#   "runtime" component), with a shlibs file, so that dpkg-shlibdeps gives the
#   package of a program linked with it its dependency. The next incompatible
#   version is another package, which installs beside it: programs linked with
#   this one keep their library.
# - liborvancore-dev: the "development" component of the shared build and of
#   the static build that ORVAN_PACKAGE_STATIC_BUILD names (headers, the
#   static archive, the .so link, the CMake package, the pkg-config files, the
#   licence). It takes over the files of the packages "orvancore" and
#   "orvancore-static" that earlier builds made.
# In the packages, the pkg-config and CMake files name the installation prefix
# (/usr) as it stands, rewritten so before packing by OrvanDebianFiles.cmake;
# the files of every other install stay relocatable.
set(CPACK_PACKAGE_VENDOR "The Orvan Core developers")
set(CPACK_PACKAGE_CONTACT "The Orvan Core developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/OrvanPackageCheck.cmake)

if(WIN32)
  if(BUILD_SHARED_LIBS)
    set(CPACK_PACKAGE_NAME orvancore)
  else()
    set(CPACK_PACKAGE_NAME orvancore-static)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME liborvancore)
  # The packages install where the build was configured to install.
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development)

  set(orvan_runtime_package liborvancore${ORVAN_SOVERSION})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${orvan_runtime_package})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "The shared library that programs built with it load.")
  find_program(ORVAN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ORVAN_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  endif()
  # The dynamic linker's cache is rebuilt once after the packages of a run of
  # dpkg are installed (cpack's own scripts also call ldconfig).
  file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
  # The shared library without its symbol table, as Debian ships libraries
  # (only shared libraries and programs are stripped, never the archive).
  set(CPACK_STRIP_FILES ON)
  # "liborvancore 0.2 liborvancore0.2 (>= 0.2.0)": a program needs this
  # version or a later compatible one.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liborvancore-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Headers, the static library, the CMake package and the pkg-config files.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${orvan_runtime_package} (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_BREAKS "orvancore, orvancore-static")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_REPLACES "orvancore, orvancore-static")

  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/OrvanDebianFiles.cmake)
  set(CPACK_ORVAN_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_ORVAN_PACKAGES "runtime=${orvan_runtime_package}" "development=liborvancore-dev")

  set(ORVAN_PACKAGE_STATIC_BUILD "" CACHE PATH
    "A static build of this version, configured with the same prefix, whose files the Debian package liborvancore-dev takes in")
  if(NOT BUILD_SHARED_LIBS)
    set(CPACK_ORVAN_REFUSAL "The Debian packages are made in a shared build (-DBUILD_SHARED_LIBS=ON) configured with -DORVAN_PACKAGE_STATIC_BUILD=${PROJECT_BINARY_DIR}")
  elseif(ORVAN_PACKAGE_STATIC_BUILD STREQUAL "")
    set(CPACK_ORVAN_REFUSAL "liborvancore-dev holds the static library too: configure this build with -DORVAN_PACKAGE_STATIC_BUILD=<a static build folder of the same version and prefix>")
  else()
    get_filename_component(orvan_static_build "${ORVAN_PACKAGE_STATIC_BUILD}" ABSOLUTE)
    set(orvan_static_cache "${orvan_static_build}/CMakeCache.txt")
    if(NOT EXISTS "${orvan_static_cache}")
      message(FATAL_ERROR "ORVAN_PACKAGE_STATIC_BUILD: ${orvan_static_build} is not a configured build folder")
    endif()
    load_cache("${orvan_static_build}" READ_WITH_PREFIX orvan_static_
      BUILD_SHARED_LIBS CMAKE_INSTALL_PREFIX CMAKE_INSTALL_LIBDIR CMAKE_PROJECT_VERSION)
    if(orvan_static_BUILD_SHARED_LIBS OR NOT orvan_static_CMAKE_INSTALL_PREFIX STREQUAL CMAKE_INSTALL_PREFIX OR
       NOT orvan_static_CMAKE_INSTALL_LIBDIR STREQUAL CMAKE_INSTALL_LIBDIR OR
       NOT orvan_static_CMAKE_PROJECT_VERSION STREQUAL PROJECT_VERSION)
      message(FATAL_ERROR "ORVAN_PACKAGE_STATIC_BUILD: ${orvan_static_build} must be a static build of version "
        "${PROJECT_VERSION} configured with CMAKE_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX} and CMAKE_INSTALL_LIBDIR "
        "${CMAKE_INSTALL_LIBDIR}")
    endif()
    set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
      "${orvan_static_build};${PROJECT_NAME}Static;ALL;/")
  endif()
endif()

include(CPack)
