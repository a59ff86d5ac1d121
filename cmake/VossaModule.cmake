# Helpers that keep every module's CMakeLists.txt short and alike.

macro(vossa_module dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# vossa_library(<target> [DEPS ...] [PRIVATE_DEPS ...] [PCH ...])
# A static library from every src/*.cpp of the calling module folder, with include/ public.
function(vossa_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;PCH;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  endif()
  if(NOT srcs)
    # Headers only (so far): an interface library, so a module being written still configures.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VOSSA_LIBRARIES ${target})
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# vossa_tests(<target> [SOURCES ...] [DEPS ...] [LABELS ...] [PCH ...] [RESOURCE_LOCK name])
# One GoogleTest executable, its tests discovered one by one at test time. RESOURCE_LOCK keeps its
# tests from running at the same time as any other test holding the same lock (a shared daemon).
# Without SOURCES it takes every tests/*.cpp of the calling module folder.
function(vossa_tests target)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS;LABELS;PCH" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT srcs)
    return()  # no tests written yet
  endif()
  # With VOSSA_SHARED_TEST_RUNTIME, a test of the application links its code as the shared
  # VossaApplicationRuntime, first, so that no static library adds a copy of what it holds.
  if(VOSSA_SHARED_TEST_RUNTIME AND "VossaApplication" IN_LIST ARG_DEPS)
    list(PREPEND ARG_DEPS VossaApplicationRuntime)
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main VossaTestPath)
  vossa_test_precompiled_headers(${target} DEPS ${ARG_DEPS} HEADERS ${ARG_PCH})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VOSSA_TEST_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_LABELS OR ARG_RESOURCE_LOCK)
    # gtest_discover_tests hands its PROPERTIES on through several list expansions, which split a
    # list value and keep only its first element. So the labels are set by a script of our own that
    # CTest reads after the discovered tests were added (their names are in <target>_TESTS).
    set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    set(labels "${ARG_LABELS}")
    set(lock "${ARG_RESOURCE_LOCK}")
    file(CONFIGURE OUTPUT ${labels_script} @ONLY CONTENT [[
if(DEFINED @target@_TESTS)
  if(NOT "@labels@" STREQUAL "")
    set_tests_properties(${@target@_TESTS} PROPERTIES LABELS [==[@labels@]==])
  endif()
  if(NOT "@lock@" STREQUAL "")
    set_tests_properties(${@target@_TESTS} PROPERTIES RESOURCE_LOCK [==[@lock@]==])
  endif()
endif()
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()
endfunction()

# The lookup behind vossa_test_paths: every test executable links it and precompiles its header.
add_library(VossaTestPath STATIC ${CMAKE_CURRENT_LIST_DIR}/testpath/VossaTestPath.cpp)
target_include_directories(VossaTestPath PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testpath)

# vossa_test_precompiled_headers(<target> [DEPS ...] [HEADERS ...])
# A test executable precompiles GoogleTest, GoogleMock, VossaTestPath.h and the extra HEADERS. Where
# every object is compiled with the same code-model flags (VOSSA_SHARED_TEST_PCH, the sanitized
# build), the test executables with the same extra headers share one precompiled header, made by a
# small object library with those DEPS: one file of over 100 MB in place of one per executable.
# They all compile with -pthread, which some packages' flags bring and which a precompiled header
# must agree on (it defines _REENTRANT).
function(vossa_test_precompiled_headers target)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  set(headers <gtest/gtest.h> <gmock/gmock.h> <VossaTestPath.h> ${ARG_HEADERS})
  if(NOT VOSSA_SHARED_TEST_PCH)
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  set(host VossaTestHeaders)
  if(ARG_HEADERS)
    string(MAKE_C_IDENTIFIER "${ARG_HEADERS}" suffix)
    string(APPEND host "_${suffix}")
  endif()
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Makes the precompiled header the test executables share.\n")
    add_library(${host} OBJECT ${source})
    target_link_libraries(${host} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest VossaTestPath)
    target_precompile_headers(${host} PRIVATE ${headers})
    target_compile_options(${host} PRIVATE -pthread)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  target_compile_options(${target} PRIVATE -pthread)
endfunction()

# vossa_test_paths(<target> NAME VALUE [NAME VALUE]...)
# Gives every source of the target NAME as an expression of type const char* holding VALUE (a
# path; generator expressions allowed). Nothing compiled holds the build's own location, so every
# compilation hits the compiler cache in a clone in another folder: a VALUE inside the source or
# build tree is written relative to the target's executable and resolved against /proc/self/exe
# when first asked for (cmake/testpath/VossaTestPath.h); any other VALUE (a system program) is
# kept as it is. Each NAME is a macro on the command line, so the target's precompiled header,
# shared with other test executables, stays the same.
function(vossa_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(FIND "${value}" "${CMAKE_SOURCE_DIR}/" in_source)
    string(FIND "${value}" "${CMAKE_BINARY_DIR}/" in_build)
    string(FIND "${value}" "$<" generated)
    if(in_source EQUAL 0 OR in_build EQUAL 0 OR generated EQUAL 0)
      set(value "$<PATH:RELATIVE_PATH,${value},$<TARGET_FILE_DIR:${target}>>")
    endif()
    target_compile_definitions(${target} PRIVATE "${name}=(vossa_test_path(\"${value}\"))")
  endwhile()
  target_link_libraries(${target} PRIVATE VossaTestPath)
  # Test executables precompile the lookup's header already; a benchmark precompiles it alone.
  get_target_property(headers ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused AND NOT "<VossaTestPath.h>" IN_LIST headers)
    target_precompile_headers(${target} PRIVATE <VossaTestPath.h>)
  endif()
endfunction()

# vossa_static_closure(<out> <target>...)
# Every static library of this build (not imported) that the targets link, directly or through
# other libraries, each once.
function(vossa_static_closure out)
  set(visited)
  set(found)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${item} OR item IN_LIST visited)
      continue()
    endif()
    list(APPEND visited ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${item})
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vossa_benchmark(<target> [SOURCES ...] [DEPS ...])
# A Google Benchmark executable from bench/*.cpp; scripts/bench runs every one of them.
function(vossa_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY VOSSA_BENCHMARKS ${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vossa_link_resource_beside(<target> <name> <making target>)
# Links the bundle's resource <name> (made by <making target>) next to the target's executable.
function(vossa_link_resource_beside target name maker)
  if(NOT TARGET ${target})
    return()
  endif()
  # Programs of one folder link the same name, possibly at the same time: ln -sfn replaces the link
  # by a rename, where "cmake -E create_symlink" fails when another program's link appears meanwhile.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ln -sfn ${VOSSA_BUNDLE_RESOURCES}/${name} $<TARGET_FILE_DIR:${target}>/${name}
    VERBATIM)
  add_dependencies(${target} ${maker})
endfunction()

# vossa_copy_bundle_beside(<target>)
# Links the text catalogue's bundle next to the target's executable, where programs have it in
# their own folder, so tests and benchmarks that read the catalogue find it the same way.
function(vossa_copy_bundle_beside target)
  vossa_link_resource_beside(${target} VossaKit_VossaCopy.bundle VossaCopyBundle)
endfunction()

# vossa_link_breathing_bundle_beside(<target>)
# Links the breathing resources' bundle next to the target's executable, as the application has
# them, for tests that run real breaths through the session library.
function(vossa_link_breathing_bundle_beside target)
  vossa_link_resource_beside(${target} VossaBreathing_VossaBreathing.bundle VossaBreathingBundle)
endfunction()

# vossa_write_link_map(<file>)
# Writes, for every library made by vossa_library, its folder, its direct links and its sources, one
# line each ("target|folder|link;link|source;source"): the include check (cmake/tests) compares what
# each library includes with what it links.
function(vossa_write_link_map file)
  get_property(libraries GLOBAL PROPERTY VOSSA_LIBRARIES)
  set(lines "")
  foreach(target ${libraries})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(sources ${target} SOURCES)
    if(NOT links)
      set(links "")
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|c|h)$")
    list(JOIN links "," links)
    list(JOIN sources "," sources)
    string(APPEND lines "${target}|${dir}|${links}|${sources}\n")
  endforeach()
  file(WRITE ${file} "${lines}")
endfunction()
