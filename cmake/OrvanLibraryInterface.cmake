# What the library target shows of itself beyond its headers: the source paths
# in its messages and binaries.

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
