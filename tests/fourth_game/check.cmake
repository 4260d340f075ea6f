# A fourth game from the recipe alone (docs/architecture.md, "Adding a game"): in a scratch copy of
# the project, the folder tiny/ and the line "tiny" in games.txt (with its tests and its runs), then
# the build gives it a program with a window and a headless run, its desktop files, its description
# among the games' (which the pages, their tests and the benchmark read), a page and a picker entry.
# cmake -DSOURCE=project -DWORK=scratch -DFIXTURE=this folder -P check.cmake
cmake_minimum_required(VERSION 3.20)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}: status ${status}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/src)
set(build ${WORK}/build)
file(MAKE_DIRECTORY ${src})
file(GLOB entries LIST_DIRECTORIES true ${SOURCE}/*)
foreach(entry IN LISTS entries)
  get_filename_component(name ${entry} NAME)
  # Build folders (the ones git ignores: build*, out) are not the project.
  if(NOT name MATCHES "^(build.*|out|[.]git)$")
    file(COPY ${entry} DESTINATION ${src} PATTERN node_modules EXCLUDE PATTERN .git EXCLUDE)
  endif()
endforeach()

# The recipe's steps.
file(COPY ${FIXTURE}/game/ DESTINATION ${src}/tiny)
file(COPY ${FIXTURE}/tests/ DESTINATION ${src}/tests/tiny)
file(COPY_FILE ${FIXTURE}/bench.txt ${src}/bench/tiny.txt)
file(APPEND ${src}/games.txt "tiny\n")
# The README's tables of keys and of touch buttons each get the game's row, after their last.
file(STRINGS ${FIXTURE}/readme_rows.txt rows)
list(GET rows 0 keys_row)
list(GET rows 1 touch_row)
file(READ ${src}/README.md readme)
string(REGEX REPLACE "(\n\\| game \\| keys \\|\n(\\|[^\n]*\n)*)" "\\1${keys_row}\n" readme "${readme}")
string(REGEX REPLACE "(\n\\| game \\| touch buttons \\|\n(\\|[^\n]*\n)*)" "\\1${touch_row}\n"
       readme "${readme}")
file(WRITE ${src}/README.md "${readme}")

set(jobs 4)
if(DEFINED ENV{ARCADE_JOBS})
  set(jobs $ENV{ARCADE_JOBS})
endif()
run(${CMAKE_COMMAND} -S ${src} -B ${build} -DCMAKE_BUILD_TYPE=Debug)
run(${CMAKE_COMMAND} --build ${build} -j ${jobs} --target tiny tiny_desktop_files games host_tests)

# Its headless runs: its description against the game, and its own scripted run; the README.
run(${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^tiny_|^host[.]Docs[.]" --output-on-failure)
foreach(test tiny_description tiny_run
             host[.]Docs[.]TheReadmeListsEveryGamesKeysAndTouchButtonsAsItsDescriptionDoes)
  if(NOT out MATCHES "${test} [.]+ +Passed")
    message(FATAL_ERROR "the new game has no passing test ${test}:\n${out}")
  endif()
endforeach()

# Among the games' descriptions, last; its desktop entry with its title.
file(READ ${build}/share/games.json games)
string(JSON count LENGTH "${games}")
math(EXPR last "${count} - 1")
string(JSON name GET "${games}" ${last} name)
if(NOT name STREQUAL "tiny")
  message(FATAL_ERROR "share/games.json ends with '${name}', not the new game")
endif()
file(READ ${build}/share/tiny/applications/tiny.desktop entry)
if(NOT entry MATCHES "\nName=Tiny\n")
  message(FATAL_ERROR "the new game's desktop entry:\n${entry}")
endif()

# A window, under an X server of its own, where there is one to start.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  file(WRITE ${WORK}/window.txt "waitfor \"PRESS A KEY TO START\"\npress Space\nwait 1s\n")
  run(${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy ${XVFB_RUN} -a ${build}/bin/tiny
      --script ${WORK}/window.txt --window-shot ${WORK}/window.png)
  if(NOT EXISTS ${WORK}/window.png)
    message(FATAL_ERROR "the new game's window showed no picture")
  endif()
endif()

# Its page and its picker entry, laid out as the web build does (code files stand in for the
# WebAssembly build's; the title pictures are the native programs').
find_program(NODE node)
if(NODE)
  file(MAKE_DIRECTORY ${WORK}/wasm)
  foreach(i RANGE ${last})
    string(JSON game GET "${games}" ${i} name)
    file(TOUCH ${WORK}/wasm/${game}.js ${WORK}/wasm/${game}.wasm)
  endforeach()
  run(${NODE} ${src}/host/browser/web/build-site.js ${WORK}/site ${WORK}/wasm ${build}/bin
      ${build}/share/games.json)
  file(READ ${WORK}/site/index.html picker)
  if(NOT EXISTS ${WORK}/site/tiny.html OR NOT EXISTS ${WORK}/site/tiny-title.png OR
     NOT picker MATCHES "href=\"tiny.html\"")
    message(FATAL_ERROR "the new game has no page, title picture or picker entry")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
