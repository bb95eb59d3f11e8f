# Organizer globals: both INI files with their defaults, the init folder, the registry identity and language
# value, the contact keys and the contact list they build, the active database and the host-window lookup.
add_unit_test(organizer_globals_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/orgglobals_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/orgglobals_ini.cpp
    ${CMAKE_CURRENT_LIST_DIR}/orgglobals_registry.cpp
  LIBS organizer_core)
# One case reads the INI files shipped in the deliverable folder.
add_dependencies(organizer_globals_tests organizer_config)
