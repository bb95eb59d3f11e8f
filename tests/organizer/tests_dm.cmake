# The Organizer's data module: project-changed bookkeeping on the module message bus, against the plug-in globals
# (detached basket manager) and a temporary registry file.
add_unit_test(organizer_dm_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dm_datamodule.cpp
  LIBS organizer_core)
