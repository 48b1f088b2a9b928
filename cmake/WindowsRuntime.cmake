# The Windows build's run-time files beside the programs in bin/: the Qt
# libraries, the plugins the program loads (platforms, image formats, TLS,
# style) and the MinGW runtime, so the programs and tests start from there
# (under Wine on the build machine).  QUOR_WINDOWS_QT_DLLS and
# QUOR_WINDOWS_PLUGINS are what the installer ships too (minus Qt6Test and
# the offscreen platform, which only the tests use).

get_target_property(_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _qt_core_dll)
  get_target_property(_qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(_qt_bin ${_qt_core_dll} DIRECTORY)
get_filename_component(QUOR_WINDOWS_QT_PREFIX ${_qt_bin} DIRECTORY)

set(QUOR_WINDOWS_QT_DLLS Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Xml)
set(QUOR_WINDOWS_PLUGINS platforms/qwindows imageformats/qgif imageformats/qico imageformats/qjpeg
                         tls/qschannelbackend tls/qcertonlybackend styles/qwindowsvistastyle)
set(QUOR_WINDOWS_MINGW_DLLS)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND QUOR_WINDOWS_MINGW_DLLS ${_path})
endforeach()
find_file(QUOR_WINPTHREAD_DLL libwinpthread-1.dll PATHS /usr/${_mingw_triplet}/lib /usr/x86_64-w64-mingw32/lib
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
list(APPEND QUOR_WINDOWS_MINGW_DLLS ${QUOR_WINPTHREAD_DLL})

set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(_runtime_files)
set(_commands)
foreach(dll IN LISTS QUOR_WINDOWS_QT_DLLS ITEMS Qt6Test)
  list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qt_bin}/${dll}.dll ${_bin}/)
  list(APPEND _runtime_files ${_bin}/${dll}.dll)
endforeach()
foreach(plugin IN LISTS QUOR_WINDOWS_PLUGINS ITEMS platforms/qoffscreen platforms/qminimal)
  get_filename_component(_folder ${plugin} DIRECTORY)
  list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/${_folder}
                        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                                ${QUOR_WINDOWS_QT_PREFIX}/plugins/${plugin}.dll ${_bin}/${_folder}/)
  list(APPEND _runtime_files ${_bin}/${plugin}.dll)
endforeach()
foreach(dll IN LISTS QUOR_WINDOWS_MINGW_DLLS)
  get_filename_component(_name ${dll} NAME)
  list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} ${_bin}/)
  list(APPEND _runtime_files ${_bin}/${_name})
endforeach()
add_custom_command(OUTPUT ${_runtime_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}
  ${_commands}
  COMMENT "Qt and MinGW run-time libraries into bin/"
  VERBATIM)
add_custom_target(quor_windows_runtime ALL DEPENDS ${_runtime_files})

# What the installer ships besides the two programs (scripts/package --windows):
# one "<folder inside the installation>|<file>" per line.
set(_shipped "")
foreach(dll IN LISTS QUOR_WINDOWS_QT_DLLS)
  string(APPEND _shipped ".|${_qt_bin}/${dll}.dll\n")
endforeach()
foreach(plugin IN LISTS QUOR_WINDOWS_PLUGINS)
  get_filename_component(_folder ${plugin} DIRECTORY)
  string(APPEND _shipped "${_folder}|${QUOR_WINDOWS_QT_PREFIX}/plugins/${plugin}.dll\n")
endforeach()
foreach(dll IN LISTS QUOR_WINDOWS_MINGW_DLLS)
  string(APPEND _shipped ".|${dll}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/windows-shipped.txt "${_shipped}")
