# The header-only libraries the program uses: CLI11 for the command line,
# nlohmann/json for reading JSON, RapidJSON's streaming writer for the JSON
# exports (Debian: libcli11-dev, nlohmann-json3-dev, rapidjson-dev). A native build takes their CMake packages. A cross
# build (Windows, the browser) must not see the build machine's
# /usr/include, so it gets a folder of its own holding only these headers.
if(CMAKE_CROSSCOMPILING)
  set(ZT8_HEADER_ONLY_SOURCE /usr/include CACHE PATH
      "Where the CLI/, nlohmann/ and rapidjson/ header folders are taken from")
  set(folder ${CMAKE_BINARY_DIR}/header-only)
  foreach(library CLI nlohmann rapidjson)
    if(NOT EXISTS ${ZT8_HEADER_ONLY_SOURCE}/${library})
      message(FATAL_ERROR "${ZT8_HEADER_ONLY_SOURCE}/${library} not found: "
                          "install libcli11-dev, nlohmann-json3-dev and rapidjson-dev")
    endif()
    file(COPY ${ZT8_HEADER_ONLY_SOURCE}/${library} DESTINATION ${folder})
  endforeach()
  add_library(zt8_cli11 INTERFACE)
  target_include_directories(zt8_cli11 SYSTEM INTERFACE ${folder})
  add_library(zt8_json INTERFACE)
  target_include_directories(zt8_json SYSTEM INTERFACE ${folder})
  add_library(zt8_json_writer INTERFACE)
  target_include_directories(zt8_json_writer SYSTEM INTERFACE ${folder})
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
  add_library(zt8_cli11 INTERFACE)
  target_link_libraries(zt8_cli11 INTERFACE CLI11::CLI11)
  add_library(zt8_json INTERFACE)
  target_link_libraries(zt8_json INTERFACE nlohmann_json::nlohmann_json)
  find_path(ZT8_RAPIDJSON_INCLUDE rapidjson/prettywriter.h REQUIRED)
  add_library(zt8_json_writer INTERFACE)
  target_include_directories(zt8_json_writer SYSTEM INTERFACE
                             ${ZT8_RAPIDJSON_INCLUDE})
endif()
