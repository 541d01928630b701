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
  src/platform/win32/wide_text.cpp
  src/platform/win32/win32_file_system.cpp
  src/platform/win32/win32_user_interface.cpp
)
target_include_directories(zt8platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zt8platform PUBLIC zt8core comdlg32 user32 shell32)
target_compile_definitions(zt8platform PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)

# WIN32: the GUI subsystem, so that no console window opens.
add_executable(zt8dump WIN32 src/platform/win32/win_main.cpp)
target_link_libraries(zt8dump PRIVATE zt8platform)
