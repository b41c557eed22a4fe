# Run by cpack on the installed files of the Debian packages, before it packs
# them (CPACK_PRE_BUILD_SCRIPTS; see OrvanPackage.cmake).
#
# - The pkg-config files and the CMake package name the installation prefix
#   as it stands (prefix=/usr, -I/usr/include): a package's files never move,
#   and a path computed from where a file lies ("${pcfiledir}/../../..") is
#   only noise in a host's command lines.
# - Each package gets its licence as /usr/share/doc/<package>/copyright.
# The installs made without cpack keep their relocatable files.

set(orvan_prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")

# orvan_replace_span(FILE START END TEXT): replaces the text of FILE from the
# first START up to and including the first END after it with TEXT; stops
# with an error when either is missing, so that a file the rewrite no longer
# understands is never packed as it is.
function(orvan_replace_span file start end text)
  file(READ "${file}" content)
  string(FIND "${content}" "${start}" from)
  if(from EQUAL -1)
    message(FATAL_ERROR "${file}: \"${start}\" not found")
  endif()
  string(SUBSTRING "${content}" ${from} -1 rest)
  string(FIND "${rest}" "${end}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${file}: \"${end}\" not found after \"${start}\"")
  endif()
  string(LENGTH "${end}" end_length)
  math(EXPR length "${length} + ${end_length}")
  string(SUBSTRING "${content}" 0 ${from} head)
  string(SUBSTRING "${rest}" ${length} -1 tail)
  file(WRITE "${file}" "${head}${text}${tail}")
endfunction()

foreach(orvan_pair IN LISTS CPACK_ORVAN_PACKAGES)
  string(REPLACE "=" ";" orvan_pair "${orvan_pair}")
  list(GET orvan_pair 0 orvan_component)
  list(GET orvan_pair 1 orvan_package)
  set(orvan_root "${CPACK_TEMPORARY_DIRECTORY}/${orvan_component}${orvan_prefix}")

  file(GLOB_RECURSE orvan_pc_files "${orvan_root}/orvancore*.pc")
  foreach(orvan_file IN LISTS orvan_pc_files)
    orvan_replace_span("${orvan_file}" "prefix=" "\n" "prefix=${orvan_prefix}\n")
  endforeach()

  file(GLOB_RECURSE orvan_config_files "${orvan_root}/OrvanCoreConfig.cmake")
  foreach(orvan_file IN LISTS orvan_config_files)
    orvan_replace_span("${orvan_file}" "get_filename_component(PACKAGE_PREFIX_DIR " "unset(_realCurr)\n"
      "set(PACKAGE_PREFIX_DIR \"${orvan_prefix}\")\n")
  endforeach()

  file(GLOB_RECURSE orvan_target_files "${orvan_root}/OrvanCoreTargets-static.cmake"
    "${orvan_root}/OrvanCoreTargets-shared.cmake")
  foreach(orvan_file IN LISTS orvan_target_files)
    orvan_replace_span("${orvan_file}" "# Compute the installation prefix relative to this file."
      "if(_IMPORT_PREFIX STREQUAL \"/\")\n  set(_IMPORT_PREFIX \"\")\nendif()\n"
      "# The installation prefix of the package.\nset(_IMPORT_PREFIX \"${orvan_prefix}\")\n")
  endforeach()

  file(MAKE_DIRECTORY "${orvan_root}/share/doc/${orvan_package}")
  configure_file("${CPACK_ORVAN_LICENSE}" "${orvan_root}/share/doc/${orvan_package}/copyright" COPYONLY)
endforeach()
