# Locale tables and currency conversion, the delimited-text form, the version record and the application globals.
add_unit_test(foundation_globals_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/globals_internat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/globals_convert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/globals_version.cpp
  LIBS foundation)
