# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging.cmake): the components of cmake/install.cmake that each
# Linux package holds.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(zt8_components Program Debian)
else()
  set(zt8_components Program License)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(zt8_component IN LISTS zt8_components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
       "${CPACK_ZT8_BINARY_DIR}" zt8dump "${zt8_component}" /)
endforeach()
