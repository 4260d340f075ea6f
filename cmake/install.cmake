# Installing the games (cmake --install): each program, the icons, desktop entry and manual page
# that the program itself draws and writes at build time, the README and the licence; and the
# Debian package of all of it (cpack -G DEB).
include(GNUInstallDirs)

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
  install(TARGETS ${game} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${share}/ DESTINATION ${CMAKE_INSTALL_DATADIR})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the arcade project's developers")
set(CPACK_PACKAGE_CONTACT "the arcade project's developers <arcade@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three arcade games of the early PC: trog, boxhops, rampartsmash")
set(CPACK_PACKAGE_DESCRIPTION
    "A climbing game, a pyramid game and a paddle game, each on a small model of an early PC with a colour graphics adapter, a speaker and a keyboard.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries the programs link, found by dpkg-shlibdeps
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "desktop-file-utils")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
include(CPack)
