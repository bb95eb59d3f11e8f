# Settings store: the registry accessor and TAppRegistry (its window and file-dialog half in AppRegistryForms.cpp).
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RegistryAccess.h
  ${CMAKE_CURRENT_LIST_DIR}/RegistryAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppRegistry.h
  ${CMAKE_CURRENT_LIST_DIR}/AppRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppRegistry_p.h
  ${CMAKE_CURRENT_LIST_DIR}/AppRegistryForms.cpp)
