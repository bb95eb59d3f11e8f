# Form units of the foundation: the module message bus, parented forms, the wait dialog, group-box captions and
# the activation-context scope.
add_unit_test(foundation_forms_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/forms_appevent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/forms_standby.cpp
    ${CMAKE_CURRENT_LIST_DIR}/forms_parented.cpp
    ${CMAKE_CURRENT_LIST_DIR}/forms_actctx.cpp
  LIBS foundation)
