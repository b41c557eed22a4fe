# The pkg-config file: "orvancore" for the shared library, "orvancore-static"
# for the static one, so that both fit in one prefix.
#
# The file finds its prefix from its own folder (${pcfiledir}), going up one
# level per component of "<libdir>/pkgconfig", so that a prefix moved after
# installing still works, multiarch library folders (lib/x86_64-linux-gnu)
# included. An absolute CMAKE_INSTALL_LIBDIR or CMAKE_INSTALL_INCLUDEDIR is
# written as it stands.
#
# The static file names the archive by its full path, since -lorvancore finds
# the shared library first when both are installed, and lists the system
# libraries among its plain Libs: a static link always needs them. The shared
# file lists them as Libs.private for `pkg-config --static`; on Windows it
# names the import library by its full path too.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ORVAN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(ORVAN_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ORVAN_PC_PREFIX "\${pcfiledir}")
  string(REPLACE "/" ";" orvan_pc_levels "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  foreach(level IN LISTS orvan_pc_levels)
    if(NOT level STREQUAL "" AND NOT level STREQUAL ".")
      string(APPEND ORVAN_PC_PREFIX "/..")
    endif()
  endforeach()
  set(ORVAN_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ORVAN_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ORVAN_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()

# The system libraries that the library's own code calls into.
if(WIN32)
  set(orvan_pc_system_libs ${ORVAN_WIN32_LIBRARIES})
  list(TRANSFORM orvan_pc_system_libs PREPEND "-l")
else()
  set(orvan_pc_system_libs -pthread)
  foreach(library IN LISTS CMAKE_DL_LIBS)
    list(APPEND orvan_pc_system_libs -l${library})
  endforeach()
endif()
string(REPLACE ";" " " orvan_pc_system_libs "${orvan_pc_system_libs}")

if(BUILD_SHARED_LIBS AND WIN32)
  # The import library by its full path: a host linked with -static (as the
  # mingw runtime asks, see README) has the linker look for archives only, so
  # that -lorvancore would not find liborvancore.dll.a.
  set(ORVAN_PC_NAME orvancore)
  set(ORVAN_PC_LIBS
    "\${libdir}/${CMAKE_IMPORT_LIBRARY_PREFIX}orvancore${CMAKE_IMPORT_LIBRARY_SUFFIX}")
  set(ORVAN_PC_LIBS_PRIVATE "${orvan_pc_system_libs}")
  set(ORVAN_PC_CFLAGS "")
elseif(BUILD_SHARED_LIBS)
  set(ORVAN_PC_NAME orvancore)
  set(ORVAN_PC_LIBS "-L\${libdir} -lorvancore")
  set(ORVAN_PC_LIBS_PRIVATE "${orvan_pc_system_libs}")
  set(ORVAN_PC_CFLAGS "")
else()
  set(ORVAN_PC_NAME orvancore-static)
  set(ORVAN_PC_LIBS
    "\${libdir}/${CMAKE_STATIC_LIBRARY_PREFIX}orvancore${CMAKE_STATIC_LIBRARY_SUFFIX} ${orvan_pc_system_libs}")
  set(ORVAN_PC_LIBS_PRIVATE "")
  set(ORVAN_PC_CFLAGS " -DORVAN_STATIC")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/orvancore.pc.in ${PROJECT_BINARY_DIR}/${ORVAN_PC_NAME}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${ORVAN_PC_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
