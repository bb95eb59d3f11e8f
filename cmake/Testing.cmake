# add_unit_test(NAME SOURCES files... LIBS targets... [QT])
# One GoogleTest executable per test folder, registered with CTest as one test. QT selects the main that creates
# a QApplication (widgets run under the offscreen platform).
function(add_unit_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE test_support_qt_main Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE test_support_main)
  endif()
  target_link_libraries(${name} PRIVATE test_support GTest::gtest GTest::gmock ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(environment
    "QT_QPA_PLATFORM=offscreen;PLATFORM_REGISTRY=${CMAKE_BINARY_DIR}/test-home/registry.db;HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")
  if(SANITIZE)
    # Leaks inside system libraries only (the file names each); every leak of ours still fails the test.
    list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
endfunction()

# add_test_module(NAME SOURCES files... LIBS targets...)
# A loadable module built the way the servers are (hidden visibility, no "lib" prefix), placed beside the test
# executables; tests open several of them RTLD_LOCAL to show that each keeps its own unit singletons.
function(add_test_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
