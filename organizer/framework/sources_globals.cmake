# The plug-in's globals: the INI files, the registry identity and language, the contact keys and the shared
# services. The default INI files are shipped next to marvolt.so in the deliverable folder.
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/global.h ${CMAKE_CURRENT_LIST_DIR}/global.cpp)

set(organizer_config_files)
foreach(ini plugin.ini organizer.ini)
  add_custom_command(OUTPUT ${DELIVERABLE_DIR}/${ini}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/organizer/config/${ini} ${DELIVERABLE_DIR}/${ini}
    DEPENDS ${PROJECT_SOURCE_DIR}/organizer/config/${ini} VERBATIM)
  list(APPEND organizer_config_files ${DELIVERABLE_DIR}/${ini})
endforeach()
add_custom_target(organizer_config ALL DEPENDS ${organizer_config_files})

# Building the module alone ships its INI files too; the module target exists only once this folder is done.
function(organizer_config_attach)
  if(TARGET marvolt)
    add_dependencies(marvolt organizer_config)
  endif()
endfunction()
cmake_language(DEFER CALL organizer_config_attach)
