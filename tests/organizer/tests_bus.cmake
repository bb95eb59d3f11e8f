# Host basket manager and plug-in message bus: the manager against the stand-in host's COM objects, the window
# finder, and the bus between real modules. The two probe modules are built from organizer_core like the plug-in
# (hidden visibility, opened RTLD_LOCAL), so each holds its own copy of the bus unit beside the test program's.
set(bus_dir ${CMAKE_CURRENT_LIST_DIR})

foreach(copy a b)
  add_test_module(bus_probe_${copy} SOURCES ${bus_dir}/bus_probe.h ${bus_dir}/bus_probe.cpp LIBS organizer_core)
endforeach()

add_unit_test(organizer_bus_tests QT
  SOURCES
    ${bus_dir}/bus_probe.h
    ${bus_dir}/bus_messager.cpp
    ${bus_dir}/bare_view.h
    ${bus_dir}/host_fixture.h
    ${bus_dir}/bus_hostfixture.h
    ${bus_dir}/bus_hostfixture.cpp
    ${bus_dir}/bus_manager.cpp
    ${bus_dir}/bus_finder.cpp
  LIBS organizer_core host_com)
target_compile_definitions(organizer_bus_tests PRIVATE
  BUS_PROBE_A="$<TARGET_FILE:bus_probe_a>"
  BUS_PROBE_B="$<TARGET_FILE:bus_probe_b>")
add_dependencies(organizer_bus_tests bus_probe_a bus_probe_b)
