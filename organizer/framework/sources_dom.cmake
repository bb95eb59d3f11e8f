# Basket document access: the plug-in's subtree of the project's document tree and its path table.
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cVANTBasketDOM.h
  ${CMAKE_CURRENT_LIST_DIR}/cVANTBasketDOM.cpp)
