# The Organizer's data module: the project-changed bookkeeping on the module message bus and the table of
# process message ids. It reaches the basket manager through the plug-in globals.
if(EXISTS ${PROJECT_SOURCE_DIR}/organizer/framework/global.h)
list(APPEND ORGANIZER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmDM.h ${CMAKE_CURRENT_LIST_DIR}/frmDM.cpp)
endif()
