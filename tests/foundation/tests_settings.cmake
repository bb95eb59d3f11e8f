# Registry settings store: the accessor, TAppRegistry's settings, streams, export and window placement.
add_unit_test(foundation_settings_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settings_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_forms.cpp
  LIBS foundation)
# The export test imports its file with the reg tool.
if(TARGET reg)
  add_dependencies(foundation_settings_tests reg)
endif()
