# What the library target shows of itself beyond its headers: the source paths
# in its messages and binaries, the dynamic symbols of the shared library, and
# the internal target through which the tests reach helpers that the library
# does not export.

# Source paths. __FILE__ in the library's exceptions and the file names in its
# debug information are relative to the source tree ("src/IO/RegularFile.cpp"),
# and the build folder becomes ".", so that no message or binary carries the
# folders of the machine that built it. PRIVATE: a host's own ORVAN_THROW keeps
# its compiler's __FILE__.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(orvan_core PRIVATE
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()

# Dynamic symbols. Hidden visibility alone still exports the standard-library
# templates that the exported classes instantiate (they are weak and keep
# default visibility); on ELF the version script keeps only the library's
# namespaces. cmake/orvancore.symbols lists the result, and scripts/test
# compares the built library with it.
if(BUILD_SHARED_LIBS AND NOT WIN32 AND NOT APPLE)
  set(orvan_version_script ${PROJECT_SOURCE_DIR}/cmake/orvancore.map)
  target_link_options(orvan_core PRIVATE "LINKER:--version-script=${orvan_version_script}")
  set_property(TARGET orvan_core APPEND PROPERTY LINK_DEPENDS ${orvan_version_script})
endif()

# The internal target: the library and its private include folder, for the
# tests. In a shared build the helpers below are not exported, so the target
# also compiles them again for the program that links it; a static library
# already holds them. Each is self-contained apart from the exported interface.
set(ORVAN_INTERNAL_SOURCES
  src/database/DestroyRanges.cpp
  src/thread/JobBlocks.cpp
  src/utils/RegistryFile.cpp
  src/utils/SessionLetters.cpp
  src/utils/ThreadNames.cpp
)
if(WIN32)
  list(APPEND ORVAN_INTERNAL_SOURCES src/utils/win32/LongPaths.cpp src/utils/win32/Registry.cpp
    src/utils/win32/SecureRandom.cpp src/utils/win32/ThreadExit.cpp)
else()
  list(APPEND ORVAN_INTERNAL_SOURCES src/utils/posix/Registry.cpp src/utils/posix/SecureRandom.cpp
    src/utils/posix/ThreadExit.cpp src/utils/posix/UserFolders.cpp)
endif()

add_library(orvan_core_internal INTERFACE)
target_include_directories(orvan_core_internal INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvan_core_internal INTERFACE orvan_core)
# The long-path form of the Win32 backend is pure text work that the tests
# check on every system: where the library does not hold it, the internal
# target compiles it whatever the kind of build.
set(ORVAN_INTERNAL_OBJECT_SOURCES)
if(BUILD_SHARED_LIBS)
  list(APPEND ORVAN_INTERNAL_OBJECT_SOURCES ${ORVAN_INTERNAL_SOURCES})
endif()
if(NOT WIN32)
  list(APPEND ORVAN_INTERNAL_OBJECT_SOURCES src/utils/win32/LongPaths.cpp)
endif()
if(ORVAN_INTERNAL_OBJECT_SOURCES)
  add_library(orvan_core_internal_objects OBJECT ${ORVAN_INTERNAL_OBJECT_SOURCES})
  target_include_directories(orvan_core_internal_objects PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvan_core_internal_objects PRIVATE orvan_core)
  target_sources(orvan_core_internal INTERFACE $<TARGET_OBJECTS:orvan_core_internal_objects>)
endif()
