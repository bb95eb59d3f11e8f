# add_com_server(<target> SOURCES files... [LIBS targets...] [OUTPUT_DIRECTORY dir])
# Builds an in-process COM server: a MODULE library named <target>.so (no "lib" prefix), in build/bin unless
# OUTPUT_DIRECTORY says otherwise, linked against libplatform.so. Everything is compiled with hidden visibility and
# a version script exports only the four entry points, so the servers' copies of the foundation units and of the
# COM helpers never interpose on each other or on the host. The entry points themselves come from
# platform/com/ServerEntry.cpp, compiled into each server; the server defines com::serverTypeLibrary().
# Static libraries linked in (LIBS) should be built with hidden visibility too; the version script keeps their
# symbols local in any case.

set(COM_SERVER_ENTRY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../platform/com/ServerEntry.cpp)
set(COM_SERVER_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/ComServer.map)
file(WRITE ${COM_SERVER_VERSION_SCRIPT}
  "{\n  global:\n    DllGetClassObject;\n    DllCanUnloadNow;\n    DllRegisterServer;\n    DllUnregisterServer;\n  local:\n    *;\n};\n")

function(add_com_server target)
  cmake_parse_arguments(S "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT S_SOURCES)
    message(FATAL_ERROR "add_com_server(${target}): SOURCES is required")
  endif()
  if(NOT S_OUTPUT_DIRECTORY)
    set(S_OUTPUT_DIRECTORY ${DELIVERABLE_DIR})
  endif()
  add_library(${target} MODULE ${S_SOURCES} ${COM_SERVER_ENTRY_SOURCE})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${S_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${COM_SERVER_VERSION_SCRIPT})
  target_link_libraries(${target} PRIVATE platform ${S_LIBS})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${COM_SERVER_VERSION_SCRIPT}")
  if(NOT SANITIZE AND NOT FUZZ)
    # An unresolved symbol fails the build, not the first dlopen. (The sanitizer runtimes resolve from the
    # program, so the check cannot run there.)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
