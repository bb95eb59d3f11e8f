# The fuzz build (-DFUZZ=ON, clang, a build folder of its own: build-fuzz). Every target of the project is compiled
# with the coverage instrumentation libFuzzer needs and with AddressSanitizer and UndefinedBehaviorSanitizer, so the
# whole project builds under clang on the way; each reader of outside input gets a libFuzzer executable here.
#
# add_fuzz_target(NAME SOURCES files... LIBS targets... [SEEDS dirs...])
#   builds fuzz/<NAME>_fuzz into the build folder's fuzz/; SEEDS are the folders whose files start its corpus
#   (default: fuzz/seeds/<NAME>). Every target is listed in fuzz/targets.tsv of the build folder ("name",
#   executable, seed folders separated by ";"), which scripts/fuzz runs.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
if(SANITIZE)
  message(FATAL_ERROR "FUZZ brings its own sanitizers; leave SANITIZE off")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

set(FUZZ_OUTPUT_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(FUZZ_MANIFEST ${FUZZ_OUTPUT_DIR}/targets.tsv)
file(WRITE ${FUZZ_MANIFEST} "")

function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT F_SOURCES)
    message(FATAL_ERROR "add_fuzz_target(${name}): no SOURCES")
  endif()
  set(seeds ${F_SEEDS})
  if(NOT seeds)
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
  endif()
  set(absolute_seeds)
  foreach(seed ${seeds})
    get_filename_component(seed ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND absolute_seeds ${seed})
  endforeach()
  add_executable(${name}_fuzz ${F_SOURCES})
  target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FUZZ_OUTPUT_DIR})
  list(JOIN absolute_seeds ";" seed_text)
  file(APPEND ${FUZZ_MANIFEST} "${name}\t${FUZZ_OUTPUT_DIR}/${name}_fuzz\t${seed_text}\n")
endfunction()
