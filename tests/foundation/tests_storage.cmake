# Storage and translation units of the foundation: checksum, packer, INI files, cursor scopes, form helpers and
# the translation layer with the built catalogues.
add_unit_test(foundation_storage_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/storage_support.h
    ${CMAKE_CURRENT_LIST_DIR}/storage_pak.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage_inifiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage_translation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storage_cursors.cpp
  LIBS foundation)

# Catalogues of the translation tests (a small form in two languages, and one extra domain), compiled like the
# shipped ones; the German form texts are also compiled big-endian, which msgfmt can write too.
find_program(STORAGE_MSGFMT msgfmt REQUIRED)
set(storage_locale ${CMAKE_BINARY_DIR}/tests/storage_locale)
set(storage_catalogues)
foreach(catalogue de/vant_org fr/vant_org de/storage_extra)
  string(REGEX REPLACE "/" "/LC_MESSAGES/" relative ${catalogue})
  set(po ${CMAKE_CURRENT_LIST_DIR}/storage_locale/${relative}.po)
  set(mo ${storage_locale}/${relative}.mo)
  get_filename_component(mo_dir ${mo} DIRECTORY)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mo_dir}
    COMMAND ${STORAGE_MSGFMT} --check-format -o ${mo} ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND storage_catalogues ${mo})
endforeach()
set(big_endian ${storage_locale}/de/LC_MESSAGES/storage_bigendian.mo)
add_custom_command(OUTPUT ${big_endian}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${storage_locale}/de/LC_MESSAGES
  COMMAND ${STORAGE_MSGFMT} --endianness=big -o ${big_endian}
          ${CMAKE_CURRENT_LIST_DIR}/storage_locale/de/LC_MESSAGES/vant_org.po
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/storage_locale/de/LC_MESSAGES/vant_org.po VERBATIM)
list(APPEND storage_catalogues ${big_endian})
add_custom_target(foundation_storage_catalogues DEPENDS ${storage_catalogues})
add_dependencies(foundation_storage_tests foundation_storage_catalogues)
if(TARGET catalogues)
  add_dependencies(foundation_storage_tests catalogues)
endif()
target_compile_definitions(foundation_storage_tests PRIVATE STORAGE_LOCALE_DIR="${storage_locale}")
# The translation tests define small widget classes of their own (meta-object class names).
set_target_properties(foundation_storage_tests PROPERTIES AUTOMOC ON)
