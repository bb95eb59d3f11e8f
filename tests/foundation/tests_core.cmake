# Core units: parsing, listener lists, string maps, message boxes, switches, folders, file helpers, logger.
set(core_dir ${CMAKE_CURRENT_LIST_DIR})

# Two modules over the same foundation library, built like the servers (hidden visibility, opened RTLD_LOCAL):
# the test shows that each keeps its own unit singletons.
foreach(copy a b)
  add_test_module(core_module_${copy} SOURCES ${core_dir}/core_module_probe.cpp LIBS foundation)
endforeach()

add_unit_test(foundation_core_tests QT
  SOURCES
    ${core_dir}/core_parse_tests.cpp
    ${core_dir}/core_dispatch_tests.cpp
    ${core_dir}/core_hash_tests.cpp
    ${core_dir}/core_dialogs_tests.cpp
    ${core_dir}/core_switch_tests.cpp
    ${core_dir}/core_folder_tests.cpp
    ${core_dir}/core_fileutils_tests.cpp
    ${core_dir}/core_log_tests.cpp
    ${core_dir}/core_log_helper.cpp
    ${core_dir}/core_module_copies_tests.cpp
  LIBS foundation)
target_compile_definitions(foundation_core_tests PRIVATE
  CORE_MODULE_A="${CMAKE_BINARY_DIR}/tests/core_module_a.so"
  CORE_MODULE_B="${CMAKE_BINARY_DIR}/tests/core_module_b.so")
add_dependencies(foundation_core_tests core_module_a core_module_b)
