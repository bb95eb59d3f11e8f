# The Organizer controller. Its load-time part (the class-level handlers) is compiled into marvolt.so itself, so
# the linker cannot drop it from the static library.
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/organizercontrol.h
  ${CMAKE_CURRENT_LIST_DIR}/organizercontrol.cpp)
list(APPEND MARVOLT_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/organizercontrolModule.cpp)
