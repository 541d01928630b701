# The Windows platform layer and the GUI program. Included by the top-level
# CMakeLists.txt when building for Windows (natively or cross-compiled).

if(MINGW)
  # One self-contained .exe: no libstdc++, libgcc or winpthread DLL beside
  # it. Set for this directory so that the test programs run under Wine
  # without DLLs too.
  add_link_options(-static)
endif()

add_library(zt8platform STATIC
  src/platform/win32/console_control.cpp
  src/platform/win32/wide_arguments.cpp
  src/platform/win32/text_window.cpp
  src/platform/win32/wide_text.cpp
  src/platform/win32/win32_file_system.cpp
  src/platform/win32/win32_user_interface.cpp
)
target_include_directories(zt8platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zt8platform PUBLIC zt8core comdlg32 user32 gdi32 shell32)
target_compile_definitions(zt8platform PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)

# The program's resources: its icon (generators/gen_icon.py draws it), its
# version information and its manifest, the version taken from VERSION.
enable_language(RC)
set(ZT8_FILE_DESCRIPTION
    "ZT8 monster and item data: reports, exports, info, diff and patch")
set(ZT8_ICON "${PROJECT_SOURCE_DIR}/src/platform/win32/zt8dump.ico")
set(ZT8_MANIFEST "${PROJECT_BINARY_DIR}/zt8dump.manifest")
set(zt8_version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
if(PROJECT_VERSION_PATCH STREQUAL "")
  list(APPEND zt8_version_parts 0)
else()
  list(APPEND zt8_version_parts ${PROJECT_VERSION_PATCH})
endif()
list(APPEND zt8_version_parts 0)
list(JOIN zt8_version_parts "," ZT8_VERSION_COMMAS)
list(JOIN zt8_version_parts "." ZT8_VERSION_QUAD)
configure_file(src/platform/win32/zt8dump.manifest "${ZT8_MANIFEST}" @ONLY)
configure_file(src/platform/win32/zt8dump.rc.in
               "${PROJECT_BINARY_DIR}/zt8dump.rc" @ONLY)
set_source_files_properties("${PROJECT_BINARY_DIR}/zt8dump.rc" PROPERTIES
  OBJECT_DEPENDS "${ZT8_ICON};${ZT8_MANIFEST}")

# WIN32: the GUI subsystem, so that no console window opens.
add_executable(zt8dump WIN32 src/platform/win32/win_main.cpp
                             "${PROJECT_BINARY_DIR}/zt8dump.rc")
target_link_libraries(zt8dump PRIVATE zt8platform)
