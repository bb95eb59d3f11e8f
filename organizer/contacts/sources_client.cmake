# Contact-manager client (the contact list and its IRolvane) and the discount application.
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cBasketRolvane.h
  ${CMAKE_CURRENT_LIST_DIR}/cBasketRolvane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvln_discounts.h
  ${CMAKE_CURRENT_LIST_DIR}/rvln_discounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvlnText_p.h)
