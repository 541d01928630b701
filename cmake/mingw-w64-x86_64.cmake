# Cross-compiles the Windows program on Linux with mingw-w64 (the POSIX
# thread model, so that std::thread and friends work), and runs what it builds
# (test discovery, ctest) under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZT8_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZT8_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZT8_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZT8_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZT8_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZT8_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(ZT8_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZT8_WINE})
endif()
