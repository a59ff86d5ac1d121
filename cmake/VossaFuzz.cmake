# Fuzz targets: one program per reader of outside data.
#
# vossa_fuzz_targets(DEPS <libraries...>)
# Every fuzz/<name>.cpp of the calling module defines LLVMFuzzerTestOneInput (the libFuzzer entry
# point) and becomes the program fuzz/<name>, linked with VossaFuzzDriver: a seeded mutation loop
# that runs under the build's sanitizers. Its committed seeds, valid inputs, are the files of
# fuzz/seeds/<name>/. The test fuzz.<name> runs it for VOSSA_FUZZ_SECONDS from a fixed random
# seed; `scripts/fuzz NAME SECONDS` runs it for longer from a fresh one.
set(VOSSA_FUZZ_SECONDS 3 CACHE STRING "Seconds each fuzz target runs in the tests")

function(vossa_fuzz_targets)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    set(target fuzz-${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE VossaFuzzDriver ${ARG_DEPS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz OUTPUT_NAME ${name})
    add_test(NAME fuzz.${name}
             COMMAND ${target} --seconds ${VOSSA_FUZZ_SECONDS} --seed 1 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz
                         ENVIRONMENT "VOSSA_FUZZ_ARTIFACTS=${CMAKE_BINARY_DIR}/fuzz-artifacts")
  endforeach()
endfunction()
