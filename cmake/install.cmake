# Installing the games (cmake --install): each program, the icons, desktop entry and manual page
# that the program itself draws and writes at build time, the window module, the README, the
# copyright file and the changelog; and the Debian package of all of it (cpack -G DEB).
set(ARCADE_MAINTAINER "the arcade project's developers <arcade@example.org>" CACHE STRING
    "The package's maintainer and the changelog's signer, as 'Name <address>'")
if(NOT ARCADE_MAINTAINER MATCHES "^[^<>\n]+ <[^<>@ \n]+@[^<>@ \n]+\\.[^<>@ \n]+>$")
  message(FATAL_ERROR "ARCADE_MAINTAINER is not 'Name <user@domain>': ${ARCADE_MAINTAINER}")
endif()

# Every file the rules below install, so that installing a build that made only some of them
# (./play builds just the game played) says to build first instead of failing at one of them.
set(arcade_built "")
foreach(game IN LISTS ARCADE_GAMES)
  if(TARGET ${game})
    list(APPEND arcade_built "$<TARGET_FILE:${game}>"
         ${CMAKE_BINARY_DIR}/share/${game}/applications/${game}.desktop)
  endif()
endforeach()
if(TARGET arcade_window)
  list(APPEND arcade_built "$<TARGET_FILE:arcade_window>")
endif()
install(CODE "
  set(missing \"\")
  foreach(file IN ITEMS ${arcade_built})
    if(NOT EXISTS \"\${file}\")
      string(APPEND missing \" \${file}\")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR \"${CMAKE_BINARY_DIR} is not fully built (missing:\${missing}): \"
                        \"run cmake --build ${CMAKE_BINARY_DIR} first\")
  endif()")

foreach(game IN LISTS ARCADE_GAMES)
  if(NOT TARGET ${game})
    continue()
  endif()
  set(share ${CMAKE_BINARY_DIR}/share/${game})
  add_custom_command(
    OUTPUT ${share}/applications/${game}.desktop
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${share}
    COMMAND $<TARGET_FILE:${game}> --desktop-files ${share}
    # Manual pages are installed compressed, as man reads them; -n keeps the bytes of every build
    COMMAND gzip -9nf ${share}/man/man6/${game}.6
    DEPENDS ${game}
    COMMENT "Drawing the icons of ${game}, writing its desktop entry and manual page"
    VERBATIM)
  add_custom_target(${game}_desktop_files ALL DEPENDS ${share}/applications/${game}.desktop)
  install(TARGETS ${game} RUNTIME DESTINATION ${ARCADE_INSTALL_GAMESDIR})
  install(DIRECTORY ${share}/ DESTINATION ${CMAKE_INSTALL_DATADIR})
endforeach()
# A program loads the window host when it opens a window, and the video writer for --video: both
# built with every game. The video writer is not packaged: its libraries would be the package's.
foreach(module IN ITEMS arcade_window arcade_video)
  if(TARGET ${module})
    foreach(game IN LISTS ARCADE_GAMES)
      if(TARGET ${game})
        add_dependencies(${game} ${module})
      endif()
    endforeach()
  endif()
endforeach()
if(TARGET arcade_window)
  install(TARGETS arcade_window LIBRARY DESTINATION ${ARCADE_INSTALL_MODULEDIR})
endif()

# The copyright file in Debian's machine-readable form, its licence and holder taken from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/cmake/changelog.in)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" holder "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" terms_start)
if(NOT holder OR terms_start LESS 0)
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line or no MIT terms")
endif()
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")  # a blank line is " ." in a field
string(REPLACE "\n" "\n " terms "${terms}")
set(doc ${CMAKE_BINARY_DIR}/doc)
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${ARCADE_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

# The changelog in Debian's form, compressed as Debian keeps it. Its newest entry must be this
# version's.
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${doc}/changelog @ONLY)
file(STRINGS ${doc}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/changelog.in has no entry for ${PROJECT_VERSION} on top: ${newest}")
endif()
add_custom_command(
  OUTPUT ${doc}/changelog.gz
  COMMAND gzip -9nc ${doc}/changelog > ${doc}/changelog.gz
  DEPENDS ${doc}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(arcade_changelog ALL DEPENDS ${doc}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${doc}/copyright ${doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the arcade project's developers")
set(CPACK_PACKAGE_CONTACT "${ARCADE_MAINTAINER}")
list(JOIN ARCADE_GAMES ", " game_names)
# (Not starting with the package's name, as lintian asks.)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "early PC arcade games: ${game_names}")
set(CPACK_PACKAGE_DESCRIPTION
    "Arcade games, each on a small model of an early PC with a colour graphics adapter, a speaker and a keyboard.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries the programs link, found by dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "desktop-file-utils")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
# The long description as Debian wants it, in lines of at most 79 columns (CPack puts the
# summary before it).
string(REGEX REPLACE "[ \n]+" ";" words "${CPACK_PACKAGE_DESCRIPTION}")
set(line "")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "")
foreach(word IN LISTS words)
  string(LENGTH "${line} ${word}" length)
  if(NOT line STREQUAL "" AND length GREATER 79)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "${line}\n")
    set(line "${word}")
  elseif(NOT line STREQUAL "")
    string(APPEND line " ${word}")
  else()
    set(line "${word}")
  endif()
endforeach()
string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "${line}")
include(CPack)
