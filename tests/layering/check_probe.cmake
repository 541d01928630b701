# Builds one layering probe and succeeds only when the build fails because
# the one header the probe includes is not found, in the words of GCC
# ("HEADER: No such file or directory") or Clang ("'HEADER' file not
# found"). The header must be one of the program's (in src/): a header that
# exists nowhere, such as a misspelt one, is not found whatever the layers
# allow, and proves nothing.
#
#   cmake -DBUILD_DIR=<build> -DTARGET=<probe target> -DSOURCE=<probe.cpp>
#         -DSOURCE_ROOT=<src> -P check_probe.cmake
file(STRINGS "${SOURCE}" includes REGEX "^#include \"[^\"]+\"")
list(LENGTH includes count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${SOURCE}: a probe includes exactly one header")
endif()
string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${includes}")
if(NOT EXISTS "${SOURCE_ROOT}/${header}")
  message(FATAL_ERROR "${SOURCE}: ${header} is no header of the program")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} was built: ${header} is within its reach")
endif()
# The header as a regular expression: every character that means something
# there is escaped.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${header}")
if(output MATCHES "${pattern}: No such file or directory" OR
   output MATCHES "'${pattern}' file not found")
  message(STATUS "${header} is out of reach of ${TARGET}")
else()
  message(FATAL_ERROR
    "${TARGET} failed for another reason than ${header} being out of "
    "reach:\n${output}")
endif()
