# Form units: the module message bus, parented dialogs, the wait dialog, group-box captions and the activation
# context scope.
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppEvent.h ${CMAKE_CURRENT_LIST_DIR}/AppEvent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cControlsOrg.h ${CMAKE_CURRENT_LIST_DIR}/cControlsOrg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmStandBy.h ${CMAKE_CURRENT_LIST_DIR}/frmStandBy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qzvGrpBxFmt.h ${CMAKE_CURRENT_LIST_DIR}/qzvGrpBxFmt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ActivationContext.h ${CMAKE_CURRENT_LIST_DIR}/ActivationContext.cpp)
