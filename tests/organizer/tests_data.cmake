# Organizer project data: basket document access and the contact record, against the stand-in host's document
# tree (its COM objects over the host model) and a temporary registry file.
add_unit_test(organizer_data_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/host_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/data_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/data_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_basketdom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_contactitem.cpp
  LIBS organizer_core host_com)
