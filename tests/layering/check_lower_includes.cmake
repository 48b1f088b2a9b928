cmake_minimum_required(VERSION 3.16)
# The shared lower folders (common, config) build on the platform layer and
# on each other only: an include of a folder above them (store, library, the
# jobs, the window) would tie the constants, the log and the settings to the
# program they serve.
#   cmake -DSOURCE_DIR=<src> -P check_lower_includes.cmake
set(lower common config)
set(allowed platform common config)
set(faults "")
foreach(folder IN LISTS lower)
  file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST allowed)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        list(APPEND faults "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes that point up:\n  ${text}")
endif()
message(STATUS "common and config include only platform, common and config")
