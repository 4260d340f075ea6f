# add_replay_test(NAME <name> GAME <target> SCRIPT <file> [GOLDEN <dir>] [ARGS ...])
#
# A ctest that runs <target> --headless --script <file> [ARGS] in the folder <dir> (default: the
# script's folder), so that compare and shot paths in the script are relative to it. When
# <dir>/<name>.sound.txt exists, the run's --sound-log must equal it; the first differing lines
# are printed. With the environment variable ARCADE_UPDATE_GOLDEN=1 the test passes
# --update-golden (compare writes its PNG files) and writes <dir>/<name>.sound.txt instead.
set(ARCADE_REPLAY_RUNNER ${CMAKE_CURRENT_LIST_DIR}/replay_run.cmake)

function(add_replay_test)
  if(NOT ARCADE_TESTS)
    return()
  endif()
  cmake_parse_arguments(R "" "NAME;GAME;SCRIPT;GOLDEN" "ARGS" ${ARGN})
  if(NOT R_NAME OR NOT R_GAME OR NOT R_SCRIPT)
    message(FATAL_ERROR "add_replay_test needs NAME, GAME and SCRIPT")
  endif()
  get_filename_component(script ${R_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(R_GOLDEN)
    get_filename_component(dir ${R_GOLDEN} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    get_filename_component(dir ${script} DIRECTORY)
  endif()
  string(REPLACE ";" "|" args "${R_ARGS}")
  add_test(NAME ${R_NAME}
           COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:${R_GAME}> -DSCRIPT=${script} -DDIR=${dir}
                   -DNAME=${R_NAME} -DOUT=${CMAKE_CURRENT_BINARY_DIR} "-DARGS=${args}"
                   -P ${ARCADE_REPLAY_RUNNER})
  set_tests_properties(${R_NAME} PROPERTIES LABELS replay)
endfunction()
