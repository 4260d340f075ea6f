# The host's folders as libraries whose link dependencies are the only arrows allowed between them:
# a file that includes a header of a folder its library does not depend on fails the build.
#
#   arcade_host_library(NAME SOURCES file... [DEPENDS lib...] [PUBLIC_LIBS lib...])
#
# makes the library NAME from the folder's files; DEPENDS are other host libraries (the arrows),
# PUBLIC_LIBS anything else it links publicly (pc). The folders a library may include from are its
# own and those of every library it depends on, directly or through another.
set(ARCADE_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

function(arcade_host_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;PUBLIC_LIBS")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(allowed ${folder})
  foreach(dep IN LISTS arg_DEPENDS)
    get_target_property(dep_allowed ${dep} ARCADE_HOST_FOLDERS)
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)

  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_PUBLIC_LIBS})
  set_target_properties(${name} PROPERTIES ARCADE_HOST_FOLDERS "${allowed}")
  set_property(GLOBAL APPEND PROPERTY ARCADE_HOST_LIBRARIES ${name})
  if(ARCADE_WINDOW)
    # The window module carries its own copy of the host: position-independent code that still
    # inlines and calls directly, as a program's does.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  endif()
  arcade_check_includes(${name} "${allowed}")
endfunction()

# A module a program loads when a run needs it (host/base/module_loader.h): NAME from SOURCES on
# LIBRARY (a host library, whose folders it may include from) and LIBS, with its own copy of them,
# hidden, beside the programs in bin/.
function(arcade_host_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "SOURCES;LIBS")
  add_library(${name} MODULE ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARY} ${arg_LIBS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(${name} PROPERTIES
    PREFIX "lib" OUTPUT_NAME ${name} CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  get_target_property(folders ${arg_LIBRARY} ARCADE_HOST_FOLDERS)
  arcade_check_includes(${name} "${folders}")
endfunction()

# Checks, at every build, that the target's own files include host headers only from `allowed`.
function(arcade_check_includes target allowed)
  get_target_property(sources ${target} SOURCES)
  file(GLOB headers ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(files)
  foreach(source IN LISTS sources headers)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(path MATCHES "^${CMAKE_CURRENT_SOURCE_DIR}/")
      list(APPEND files ${path})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes.stamp)
  string(REPLACE ";" "," allowed_arg "${allowed}")
  string(REPLACE ";" "," files_arg "${files}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} "-DALLOWED=${allowed_arg}" "-DFILES=${files_arg}"
            -DSTAMP=${stamp} -P ${ARCADE_CHECK_INCLUDES}
    DEPENDS ${files} ${ARCADE_CHECK_INCLUDES}
    COMMENT "Checking the includes of ${target}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
