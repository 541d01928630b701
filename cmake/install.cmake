# What `cmake --install` puts under the prefix, and so what the packages
# hold (cmake/packaging.cmake, included at the end).
#
# Linux, in three components:
#   Program: bin/zt8dump, share/man/man1/zt8dump.1.gz,
#            share/doc/zt8dump/README.md, CHANGELOG.md and manual.md (the
#            manual the man page is made from)
#   License: share/doc/zt8dump/LICENSE
#   Debian:  share/doc/zt8dump/copyright and changelog.gz, and the lintian
#            overrides of a static program; only when asked for by name
#            (the .deb is made of Program and Debian, the tarball and a
#            plain `cmake --install` of Program and License).
# Windows: zt8dump.exe, README.md, manual.md and LICENSE in the prefix's root.

if(EMSCRIPTEN)
  # The browser page is served, not installed.
  return()
endif()

if(WIN32)
  install(TARGETS zt8dump RUNTIME DESTINATION . COMPONENT Program)
  install(FILES README.md doc/manual.md DESTINATION . COMPONENT Program)
  install(FILES LICENSE DESTINATION . COMPONENT License)
else()
  include(GNUInstallDirs)
  find_program(ZT8_GZIP gzip REQUIRED)

  # Man pages and a native package's changelog are kept gzip-compressed
  # (-9, and -n: no name or time stamp in the header, so that the same
  # source always gives the same bytes).
  set(zt8_man_gz "${PROJECT_BINARY_DIR}/zt8dump.1.gz")
  set(zt8_changelog_gz "${PROJECT_BINARY_DIR}/debian/changelog.gz")
  add_custom_command(
    OUTPUT "${zt8_man_gz}"
    COMMAND "${ZT8_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/doc/zt8dump.1"
            > "${zt8_man_gz}"
    DEPENDS "${PROJECT_SOURCE_DIR}/doc/zt8dump.1"
    COMMENT "Compressing the man page"
    VERBATIM)
  add_custom_command(
    OUTPUT "${zt8_changelog_gz}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/debian"
    COMMAND "${ZT8_GZIP}" -9nc "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
            > "${zt8_changelog_gz}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(zt8docs ALL DEPENDS "${zt8_man_gz}" "${zt8_changelog_gz}")

  # The Debian copyright file: the licence in the machine-readable form
  # Debian uses, made from LICENSE so that the two never differ.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" zt8_license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/LICENSE")
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" zt8_notice "${zt8_license}")
  set(zt8_holder "${CMAKE_MATCH_1}")
  # The text after the title and the notice, each line indented by one
  # space, an empty line written as " .".
  string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" zt8_terms "${zt8_license}")
  string(STRIP "${zt8_terms}" zt8_terms)
  string(REPLACE "\n\n" "\n.\n" zt8_terms "${zt8_terms}")
  string(REPLACE "\n" "\n " zt8_terms "${zt8_terms}")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/debian/copyright" CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zt8dump

Files: *
Copyright: ${zt8_holder}
License: Expat
 ${zt8_terms}
" @ONLY)

  install(TARGETS zt8dump RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
          COMPONENT Program)
  install(FILES "${zt8_man_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
          COMPONENT Program)
  install(FILES README.md CHANGELOG.md doc/manual.md
          DESTINATION "${CMAKE_INSTALL_DOCDIR}"
          COMPONENT Program)
  install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}"
          COMPONENT License)
  install(FILES "${PROJECT_BINARY_DIR}/debian/copyright" "${zt8_changelog_gz}"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}"
          COMPONENT Debian EXCLUDE_FROM_ALL)

  # A statically linked program is our choice (it starts faster than one
  # that loads the C and C++ runtimes); lintian flags it as an error unless
  # the package overrides the tag. Whether the program is static is only
  # known once it is linked, so the override is written at install time.
  install(CODE "
    set(overrides \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\")
    execute_process(COMMAND file -b \"$<TARGET_FILE:zt8dump>\"
                    OUTPUT_VARIABLE kind RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot tell how zt8dump is linked: no 'file' program\")
    endif()
    if(kind MATCHES \"ELF\" AND NOT kind MATCHES \"dynamically linked\")
      message(STATUS \"Installing: \${overrides}/zt8dump (static program)\")
      file(MAKE_DIRECTORY \"\${overrides}\")
      file(WRITE \"\${overrides}/zt8dump\"
\"# Linked statically on purpose: it starts faster without loading shared runtimes.
zt8dump: statically-linked-binary [usr/bin/zt8dump]
\")
    endif()
  " COMPONENT Debian EXCLUDE_FROM_ALL)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
