# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): stops with the
# reason when this build cannot make its packages (see OrvanPackage.cmake).
if(CPACK_ORVAN_REFUSAL)
  message(FATAL_ERROR "${CPACK_ORVAN_REFUSAL}")
endif()
