# The plug-in object and its host contract: the base and the Organizer plug-in object, the actions and their list,
# the basket module and view sinks, and the plug-in's type library. The module's entry (type library, factories in
# unit order) is compiled only into marvolt.so.
list(APPEND ORGANIZER_SOURCES
  ${PROJECT_SOURCE_DIR}/typelibs/xqbplugin_TLB.h
  ${CMAKE_CURRENT_LIST_DIR}/xqb_baseplugin.h ${CMAKE_CURRENT_LIST_DIR}/xqb_baseplugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_baseaction.h ${CMAKE_CURRENT_LIST_DIR}/xqb_baseaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_actions.h ${CMAKE_CURRENT_LIST_DIR}/xqb_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_ModuleEventListener.h ${CMAKE_CURRENT_LIST_DIR}/xqb_ModuleEventListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_ViewEventListener.h ${CMAKE_CURRENT_LIST_DIR}/xqb_ViewEventListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqb_plugin.h ${CMAKE_CURRENT_LIST_DIR}/xqb_plugin.cpp)
list(APPEND MARVOLT_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MarvoltModule.cpp)
