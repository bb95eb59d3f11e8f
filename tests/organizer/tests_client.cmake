# Contact-manager client and discount application: the contact list against the stand-in host's document tree, a
# temporary registry, a recording IRolvane and the real rolvane.so (registered by vendrak into the test's
# registry); the discount application against the host model (its call log) and a spy in front of it.
add_unit_test(organizer_client_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/host_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/client_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/client_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_fakerolvane.h
    ${CMAKE_CURRENT_LIST_DIR}/client_fakerolvane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_hostspy.h
    ${CMAKE_CURRENT_LIST_DIR}/client_hostspy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_rolvane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_discounts.cpp
  # contacts_core only for the test databases (the contact database's own table declarations).
  LIBS organizer_core host_com contacts_core)
add_dependencies(organizer_client_tests rolvane vendrak)
