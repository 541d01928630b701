# GoogleTest for the Windows test build. An installed package is used when
# there is one (vcpkg or similar on Windows); otherwise, as when
# cross-compiling on Debian, it is built from its sources (package
# googletest, in /usr/src/googletest).
find_package(GTest CONFIG QUIET)
if(NOT TARGET GTest::gtest)
  set(ZT8_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources, built for the Windows tests")
  if(NOT EXISTS ${ZT8_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest not found: install it, or set "
                        "ZT8_GOOGLETEST_SOURCE to its sources")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZT8_GOOGLETEST_SOURCE}
                   ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # older releases define no namespaced names
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
