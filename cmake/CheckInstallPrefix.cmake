# Run by `cmake --install`: the run-time records the Flash helper's installed folder at
# configure time, for savers copied out of the prefix. Say so when installing elsewhere.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL slidesaver_configured_prefix)
  message(WARNING "Installing into ${CMAKE_INSTALL_PREFIX}, but the build was configured for "
    "${slidesaver_configured_prefix}: savers copied out of ${CMAKE_INSTALL_PREFIX} will not "
    "find the Flash helper. Configure with -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX} "
    "first (scripts/install.sh does).")
endif()
