# organizer_plugin_tests: the plug-in object, its actions and sinks against the stand-in host's COM objects, and
# marvolt.so itself through vendrak, COM activation and vanthost.
add_unit_test(organizer_plugin_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bare_view.h
    ${CMAKE_CURRENT_LIST_DIR}/plugin_fixture.h
    ${CMAKE_CURRENT_LIST_DIR}/plugin_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plugin_module.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plugin_object.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plugin_sinks.cpp
  LIBS organizer_core host_com host_file Qt6::Widgets)
foreach(deliverable marvolt vendrak vanthost)
  if(TARGET ${deliverable})
    add_dependencies(organizer_plugin_tests ${deliverable})
  endif()
endforeach()
