# The release packages, made with CPack from the install rules
# (cmake/install.cmake, which includes this file):
#   Linux:   zt8dump-<version>-linux-<processor>.tar.gz (one top folder)
#            and zt8dump_<version>_<architecture>.deb
#   Windows: zt8dump-<version>-windows-x64.zip (the files at its root)
# scripts/package.sh builds all three into dist/.

# A changed VERSION file configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/VERSION")

set(CPACK_PACKAGE_NAME zt8dump)
set(CPACK_PACKAGE_VENDOR "the zt8dump authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "zt8dump authors <zt8dump@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "monster and item tables of ZT8 cartridge ROM images")
set(CPACK_PACKAGE_DESCRIPTION
    "zt8dump reads the cartridge ROM image of the Super Famicom RPG ZT8 (4 MiB,
4 MiB with a 512-byte copier header, or 6 MiB), decodes its 160 monster and
229 item records with their names, and writes them as text reports in
Shift-JIS or UTF-8, as CSV or JSON files, or as one HTML page.

The ROM image is only read, never written.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
# Folders made while staging get the usual 755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
# Only binary packages: the source is the repository.
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(zt8_platform windows-x64)
  else()
    string(TOLOWER "windows-${CMAKE_SYSTEM_PROCESSOR}" zt8_platform)
  endif()
  set(CPACK_PACKAGE_FILE_NAME "zt8dump-${PROJECT_VERSION}-${zt8_platform}")
  # Unpacked into a folder of its own by Windows anyway: the program,
  # README.md, manual.md and LICENSE sit at the archive's root.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ DEB)
  string(TOLOWER "linux-${CMAKE_SYSTEM_PROCESSOR}" zt8_platform)
  set(CPACK_PACKAGE_FILE_NAME "zt8dump-${PROJECT_VERSION}-${zt8_platform}")

  # The .deb: a native package (no Debian revision), so its file name is
  # zt8dump_<version>_<architecture>.deb and its changelog changelog.gz.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_NAME zt8dump)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  # Dependencies from the program's shared libraries (none when it is
  # linked statically: dpkg-shlibdeps is then not run).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # Which components each package holds: the .deb carries Debian's
  # copyright file and changelog in place of LICENSE.
  set(CPACK_ZT8_BINARY_DIR "${PROJECT_BINARY_DIR}")
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_components.cmake")
endif()

include(CPack)
