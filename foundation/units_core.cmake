# Core units: parsing, listener lists and string maps, message boxes, switches, folders and file helpers, the
# logger, and the per-module profile and format settings they consult.
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ModuleProfile.cpp ${CMAKE_CURRENT_LIST_DIR}/ModuleProfile.h
  ${CMAKE_CURRENT_LIST_DIR}/FormatSettings.cpp ${CMAKE_CURRENT_LIST_DIR}/FormatSettings.h
  ${CMAKE_CURRENT_LIST_DIR}/fParse.cpp ${CMAKE_CURRENT_LIST_DIR}/fParse.h
  ${CMAKE_CURRENT_LIST_DIR}/cDispatch.h
  ${CMAKE_CURRENT_LIST_DIR}/cClasses.cpp ${CMAKE_CURRENT_LIST_DIR}/cClasses.h
  ${CMAKE_CURRENT_LIST_DIR}/fDialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/fDialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/fDialogsUI.cpp ${CMAKE_CURRENT_LIST_DIR}/fDialogs_p.h
  ${CMAKE_CURRENT_LIST_DIR}/fCmdLine.cpp ${CMAKE_CURRENT_LIST_DIR}/fCmdLine.h
  ${CMAKE_CURRENT_LIST_DIR}/fSystem.cpp ${CMAKE_CURRENT_LIST_DIR}/fSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/cSystem.cpp ${CMAKE_CURRENT_LIST_DIR}/cSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/fFileUtils.cpp ${CMAKE_CURRENT_LIST_DIR}/fFileUtils.h
  ${CMAKE_CURRENT_LIST_DIR}/cLog.cpp ${CMAKE_CURRENT_LIST_DIR}/cLog.h
  ${CMAKE_CURRENT_LIST_DIR}/fAppLogInt.cpp ${CMAKE_CURRENT_LIST_DIR}/fAppLogInt.h
)
