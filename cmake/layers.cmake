# The layers of the program, each a library target that sees only its own
# headers and those of the layers below it:
#
#   model  <-  rom  <-  app  <-  front ends (platform/posix, win32, web)
#   model  <-  report  <-  app
#   io/file.h  <-  rom
#   io (file, file system, user interface, message)  <-  app, platform
#
# io/ holds only interfaces and includes nothing of the program; the file
# systems and user interfaces that implement them are in platform/, at the
# edge, with the front ends.
#
# Each target's include folder holds links to exactly the headers it may
# use, so an include of a higher layer fails to compile.

# zt8_expose_headers(TARGET SCOPE FOLDER [HEADER...]): makes the headers of
# src/FOLDER (all of them, or only those named) reachable as "FOLDER/x.h"
# for TARGET.
function(zt8_expose_headers target scope folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  if(ARGN)
    set(headers)
    foreach(name IN LISTS ARGN)
      list(APPEND headers ${PROJECT_SOURCE_DIR}/src/${folder}/${name})
    endforeach()
  else()
    file(GLOB headers CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.inc)
  endif()
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The decoded records.
add_library(zt8model INTERFACE)
zt8_expose_headers(zt8model INTERFACE model)

# The file interface, the one thing of io the ROM reader knows.
add_library(zt8file INTERFACE)
zt8_expose_headers(zt8file INTERFACE io file.h)

# The interfaces the run talks to: the file system and the user interface.
add_library(zt8io INTERFACE)
zt8_expose_headers(zt8io INTERFACE io)

# Decoding the ROM image.
add_library(zt8rom STATIC
  src/rom/char_table.cpp
  src/rom/decode.cpp
  src/rom/fixed_strings.cpp
  src/rom/image_windows.cpp
  src/rom/item_record.cpp
  src/rom/monster_record.cpp
  src/rom/patch_format.cpp
  src/rom/patch_reader.cpp
  src/rom/patched_image.cpp
  src/rom/rom_edit.cpp
  src/rom/rom_image.cpp
  src/rom/rom_compare.cpp
  src/rom/rom_survey.cpp
  src/rom/hash/crc32.cpp
  src/rom/hash/hash_common.cpp
  src/rom/hash/md5.cpp
  src/rom/hash/parallel_digests.cpp
  src/rom/hash/sha1.cpp
  src/rom/hash/sha256.cpp
)
zt8_expose_headers(zt8rom PUBLIC rom)
zt8_expose_headers(zt8rom PUBLIC rom/hash)
target_link_libraries(zt8rom PUBLIC zt8model zt8file)
# The digests run on threads of their own; the browser build has none (it is
# built without Emscripten's pthreads) and computes them one after another.
if(NOT EMSCRIPTEN)
  find_package(Threads REQUIRED)
  target_link_libraries(zt8rom PRIVATE Threads::Threads)
endif()

# Rendering the records into the files' bytes (sources in src/report/).
add_library(zt8report STATIC)
zt8_expose_headers(zt8report PUBLIC report)
target_link_libraries(zt8report PUBLIC zt8model)
add_subdirectory(src/report)

# The run: options, command line, messages, the order of the files.
add_library(zt8app STATIC
  src/app/apply_command.cpp
  src/app/command_line.cpp
  src/app/edit_reader.cpp
  src/app/diff_command.cpp
  src/app/dropped_files.cpp
  src/app/info_command.cpp
  src/app/name_encoder.cpp
  src/app/options.cpp
  src/app/patch_command.cpp
  src/app/patch_target.cpp
  src/app/parse_arguments.cpp
  src/app/program.cpp
  src/app/run_sequence.cpp
  src/app/subcommands.cpp
  src/app/version.cpp
  src/app/input_file.cpp
  src/app/output_set.cpp
)
zt8_expose_headers(zt8app PUBLIC app)
target_link_libraries(zt8app PUBLIC zt8rom zt8report zt8io
                      PRIVATE zt8_cli11 zt8_json)
target_compile_definitions(zt8app PRIVATE
  ZT8_VERSION="${PROJECT_VERSION}")

# Everything below the front ends, for the tests and tools.
add_library(zt8core INTERFACE)
target_link_libraries(zt8core INTERFACE zt8app)
