# The program folder beside the executables, and the installed layout.
#
# The program looks for its folders (structs, docs, plugins) beside its executable, or, when
# the executable sits in a folder named bin, in ../share/orbvane. The install layout below is
# fixed to that pair of names rather than taken from GNUInstallDirs: a renamed bin or data
# folder would leave the program without its headers and its help.

# The user guide, beside the executables as it will be in the installed share folder.
file(GLOB_RECURSE orbvane_docs CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/docs ${CMAKE_SOURCE_DIR}/docs/*)
set(orbvane_docs_copies "")
foreach(doc ${orbvane_docs})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/docs/${doc}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/docs/${doc} ${CMAKE_BINARY_DIR}/docs/${doc}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${doc}
    COMMENT "Copying docs/${doc}")
  list(APPEND orbvane_docs_copies ${CMAKE_BINARY_DIR}/docs/${doc})
endforeach()
add_custom_target(orbvane_docs_folder ALL DEPENDS ${orbvane_docs_copies})
if(TARGET orbvane)
  add_dependencies(orbvane orbvane_docs_folder)
endif()

# The shipped plugins beside the executables too: the program's first start copies them into
# the user's plugins folder, and later starts refresh those the build has made newer. Python's
# byte-code caches of a plugin run from the source tree are not part of it.
file(GLOB_RECURSE orbvane_plugins CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/plugins ${CMAKE_SOURCE_DIR}/plugins/*)
list(FILTER orbvane_plugins EXCLUDE REGEX "(^|/)__pycache__/|\\.pyc$")
set(orbvane_plugins_copies "")
foreach(plugin_file ${orbvane_plugins})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/plugins/${plugin_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/plugins/${plugin_file} ${CMAKE_BINARY_DIR}/plugins/${plugin_file}
    DEPENDS ${CMAKE_SOURCE_DIR}/plugins/${plugin_file}
    COMMENT "Copying plugins/${plugin_file}")
  list(APPEND orbvane_plugins_copies ${CMAKE_BINARY_DIR}/plugins/${plugin_file})
endforeach()
add_custom_target(orbvane_plugins_folder ALL DEPENDS ${orbvane_plugins_copies})
if(TARGET orbvane)
  add_dependencies(orbvane orbvane_plugins_folder)
endif()

set(ORBVANE_INSTALL_SHARE share/orbvane)

foreach(program orbvane orbvane-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/structs ${CMAKE_SOURCE_DIR}/docs DESTINATION ${ORBVANE_INSTALL_SHARE})
# Shipped plugins are copied into each user's plugins folder at start-up.
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/plugins)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/plugins DESTINATION ${ORBVANE_INSTALL_SHARE}
    PATTERN "__pycache__" EXCLUDE PATTERN "*.pyc" EXCLUDE)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/dist/orbvane.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/orbvane.svg DESTINATION share/icons/hicolor/scalable/apps)
