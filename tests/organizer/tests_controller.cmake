# The Organizer controller, through COM: the real marvolt.so and rolvane.so, registered into a test registry and
# created by the stand-in host (in this process, and as vanthost runs), with a second plug-in on the bus.
if(TARGET marvolt AND TARGET rolvane AND TARGET vanthost AND TARGET vendrak)

# The second plug-in on the bus, built from the same framework with its own copy of the bus unit.
add_com_server(bus_responder
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/responder/BusResponder.cpp
  LIBS organizer_core
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_unit_test(organizer_controller_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/controller_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/controller_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_discounts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_project.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_vetoable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controller_vanthost.cpp
  # host_app for the dialog answerer the in-process host runs use.
  LIBS organizer_core host_app)
add_dependencies(organizer_controller_tests marvolt rolvane bus_responder vanthost vendrak rolvane-sampledb)
target_compile_definitions(organizer_controller_tests PRIVATE
  MARVOLT_MODULE="$<TARGET_FILE:marvolt>"
  ROLVANE_MODULE="$<TARGET_FILE:rolvane>"
  BUS_RESPONDER_MODULE="$<TARGET_FILE:bus_responder>"
  VANTHOST="$<TARGET_FILE:vanthost>"
  VENDRAK="$<TARGET_FILE:vendrak>"
  SAMPLEDB="$<TARGET_FILE:rolvane-sampledb>")

endif()
