# add_fuzz_test(TARGET): a test that runs the libFuzzer target TARGET for ARCADE_FUZZ_SECONDS over
# its corpus, the folder corpus/TARGET beside the calling CMakeLists.txt, else its folder corpus/.
set(ARCADE_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs its target, in seconds")
add_custom_target(fuzz_targets)  # every target of the tests: what the fuzz build preset builds
function(add_fuzz_test target)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  if(NOT IS_DIRECTORY ${corpus})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "the fuzz target ${target} has no corpus folder")
  endif()
  add_test(NAME ${target}
           COMMAND ${CMAKE_SOURCE_DIR}/cmake/fuzz_run.sh $<TARGET_FILE:${target}>
                   ${ARCADE_FUZZ_SECONDS} ${corpus})
  # Beyond the time it is given, a target reads its corpus and writes its statistics.
  math(EXPR timeout "${ARCADE_FUZZ_SECONDS} + 120")
  set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout} LABELS fuzz)
  add_dependencies(fuzz_targets ${target})
endfunction()
