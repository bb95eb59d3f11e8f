# Host basket manager and the plug-in message bus: the plug-in's access to the host application, its project
# manager and top-level window, and the bus between the plug-ins of one host process (its record layout is in
# xqb_pluginmessage.h, shared with every module that takes part).
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cPluginBskManager.h ${CMAKE_CURRENT_LIST_DIR}/cPluginBskManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_pluginmessage.h
  ${CMAKE_CURRENT_LIST_DIR}/xqb_pluginmessager.h ${CMAKE_CURRENT_LIST_DIR}/xqb_pluginmessager.cpp)
