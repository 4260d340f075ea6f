# An installed game finds its window host: installs the build into a folder of its own and starts
# a game there without a display, which must get as far as looking for one.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(ENV{DISPLAY} "")
execute_process(COMMAND ${OUT}/${PROGRAM} ERROR_VARIABLE said RESULT_VARIABLE status)
file(REMOVE_RECURSE ${OUT})
if(NOT said MATCHES "no display to open a window on")
  message(FATAL_ERROR "the installed ${PROGRAM} did not reach the window host (status ${status}): ${said}")
endif()
