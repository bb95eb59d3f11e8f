# Storage and user-interface helper units: checksum and packer, INI files with binary form, cursor scopes,
# owned-object holder, form helpers and the translation layer (engine, catalogue reader, facade, form
# translation and shortcut texts).
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/crc32.h ${CMAKE_CURRENT_LIST_DIR}/crc32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pak.h ${CMAKE_CURRENT_LIST_DIR}/pak.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniText_p.h ${CMAKE_CURRENT_LIST_DIR}/IniText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFiles32.h ${CMAKE_CURRENT_LIST_DIR}/IniFiles32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fCursors.h ${CMAKE_CURRENT_LIST_DIR}/fCursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autoptr.h
  ${CMAKE_CURRENT_LIST_DIR}/fVCLUtil.h ${CMAKE_CURRENT_LIST_DIR}/fVCLUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoCatalog.h ${CMAKE_CURRENT_LIST_DIR}/MoCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GetTextEngine.h ${CMAKE_CURRENT_LIST_DIR}/GetTextEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qzvGetText.h ${CMAKE_CURRENT_LIST_DIR}/qzvGetText_p.h
  ${CMAKE_CURRENT_LIST_DIR}/qzvGetText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qzvGetTextEx.h ${CMAKE_CURRENT_LIST_DIR}/qzvGetTextEx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qzvShortCutsHack.h ${CMAKE_CURRENT_LIST_DIR}/qzvShortCutsHack.cpp
)
