# Cross build for 64-bit Windows with the mingw-w64 POSIX-threads toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVAN_MINGW_TRIPLE}-windres)

# Look-ups stay inside the Windows roots, never the build machine's own
# folders: the compiler's root and every prefix that the user names in
# CMAKE_PREFIX_PATH (on the command line or in the environment). A path inside
# a root is searched as it stands, so a host built with this file finds the
# packages, libraries and headers installed for Windows in those prefixes.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVAN_MINGW_TRIPLE})
file(TO_CMAKE_PATH "$ENV{CMAKE_PREFIX_PATH}" orvan_environment_prefixes)
foreach(orvan_prefix IN LISTS CMAKE_PREFIX_PATH orvan_environment_prefixes)
  if(IS_ABSOLUTE "${orvan_prefix}")
    list(APPEND CMAKE_FIND_ROOT_PATH "${orvan_prefix}")
  endif()
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static the programs need libwinpthread-1.dll, which Wine cannot find.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
