# Contact record and the record interface it fills.
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cBskContactItem.h
  ${CMAKE_CURRENT_LIST_DIR}/cBskContactItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordSet.h
  ${CMAKE_CURRENT_LIST_DIR}/MemRecordSet.h
  ${CMAKE_CURRENT_LIST_DIR}/MemRecordSet.cpp)
