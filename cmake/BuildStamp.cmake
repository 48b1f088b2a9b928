# The build stamp of the QuorTools executable: its build number and build
# moment, taken each time the executable is built rather than when the project
# is configured.  Only the executable compiles the stamp, and the outputs are
# rewritten only when their text changes, so a build that changed nothing
# recompiles and relinks nothing.
#
#   cmake -DSOURCE_DIR=<checkout> -DBUILD_NUMBER=<number, or empty for the
#         commit count> -DINPUTS=<files; the newest one's time is the build
#         moment> -DOUTPUT=<stamp .cpp> [-DVERSION=<major.minor.patch>
#         -DRC_TEMPLATE=<.rc.in> -DRC_OUTPUT=<.rc>] -P BuildStamp.cmake
#
# SOURCE_DATE_EPOCH, when set, is the build moment (reproducible builds).

if(NOT BUILD_NUMBER MATCHES "^[0-9]+$")
  # every landed change gets a new number: the commits on the current branch
  execute_process(COMMAND git rev-list --count HEAD
                  WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE _commits OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _git_result ERROR_QUIET)
  if(_git_result EQUAL 0 AND _commits MATCHES "^[0-9]+$")
    set(BUILD_NUMBER ${_commits})
  else()
    set(BUILD_NUMBER 0)
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP BUILD_TIME "%Y-%m-%d %H:%M:%S" UTC)
else()
  # The newest input: the moment the program's code was last compiled, the
  # same however often a build finds nothing to do.
  set(_newest -1)
  foreach(_input IN LISTS INPUTS)
    if(EXISTS "${_input}")
      file(TIMESTAMP "${_input}" _seconds "%s" UTC)
      if(_seconds GREATER _newest)
        set(_newest ${_seconds})
        file(TIMESTAMP "${_input}" BUILD_TIME "%Y-%m-%d %H:%M:%S" UTC)
      endif()
    endif()
  endforeach()
  if(_newest EQUAL -1)
    string(TIMESTAMP BUILD_TIME "%Y-%m-%d %H:%M:%S" UTC)
  endif()
endif()

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [[
// Written by cmake/BuildStamp.cmake each time QuorTools is built.
#include "platform/uBuildInfo.h"

Platform::BuildInfo::TStamp QuorBuildStamp()
{
    return {@BUILD_NUMBER@, "@BUILD_TIME@"};
}
]] @ONLY)

if(RC_TEMPLATE)
  string(REPLACE "." ";" _parts "${VERSION}")
  list(GET _parts 0 PROJECT_VERSION_MAJOR)
  list(GET _parts 1 PROJECT_VERSION_MINOR)
  list(GET _parts 2 PROJECT_VERSION_PATCH)
  set(PROJECT_VERSION_TWEAK ${BUILD_NUMBER})
  set(PROJECT_VERSION "${VERSION}.${BUILD_NUMBER}")
  configure_file("${RC_TEMPLATE}" "${RC_OUTPUT}" @ONLY)
endif()
