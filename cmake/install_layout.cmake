# Where installing puts things, under the prefix: the programs where Debian keeps games, the window
# module in a folder of its own (the programs find it by its place relative to their own).
include(GNUInstallDirs)
set(ARCADE_INSTALL_GAMESDIR games CACHE STRING "Folder of the installed programs, under the prefix")
set(ARCADE_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/arcade)
foreach(dir ARCADE_INSTALL_GAMESDIR ARCADE_INSTALL_MODULEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be a folder under the prefix, not an absolute path: ${${dir}}")
  endif()
endforeach()
# The window module's folder as the installed programs see it from theirs.
file(RELATIVE_PATH ARCADE_MODULE_FROM_PROGRAMS /prefix/${ARCADE_INSTALL_GAMESDIR}
     /prefix/${ARCADE_INSTALL_MODULEDIR})
