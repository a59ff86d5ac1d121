# Compiler, linker and cache settings shared by every target.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

option(VOSSA_SANITIZE "Build with address, undefined-behaviour and float-cast-overflow sanitizers" OFF)
option(VOSSA_UNITY "Unity builds" ON)
# How many source files share one unity compilation; 0 puts each target's files into one.
set(VOSSA_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity compilation (0: all of a target's files)")

find_program(VOSSA_CCACHE ccache)
if(VOSSA_CCACHE AND NOT DEFINED ENV{CCACHE_DISABLE})
  set(CMAKE_C_COMPILER_LAUNCHER ${VOSSA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VOSSA_CCACHE})
endif()

# Paths inside the tree are written relative to it into objects, macros and debug information,
# so that a clone in another folder produces the same objects and hits the cache.
add_compile_options(
  -fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}=.
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -g1)

find_program(VOSSA_MOLD mold)
if(VOSSA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(VOSSA_SANITIZE)
  set(_vossa_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_vossa_san})
  add_link_options(${_vossa_san})
  # The size of the tests' tree, whose hundred executables each link most of the code again:
  # - The sanitizers' data holds a pointer for every check, over a million in a program with the
  #   application's code; linked position-dependent (-no-pie), those pointers need no run-time
  #   relocation, which in a position-independent executable takes 30 MB of it (and time at each
  #   start). Objects are all compiled -fPIC (as Qt requires of the code that uses it), so that
  #   every test executable can share one precompiled header (VOSSA_SHARED_TEST_PCH).
  # - Debug sections are compressed (zlib), in objects and executables alike; debuggers and the
  #   sanitizers' symbolizer read them as they are.
  add_compile_options(-fPIC -gz)
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  add_link_options(-Wl,--compress-debug-sections=zlib)
  set(VOSSA_SHARED_TEST_PCH ON)
  # - The application's test executables share its code as one library (VossaApplicationRuntime in
  #   Vossa/CMakeLists.txt) instead of a copy each.
  set(VOSSA_SHARED_TEST_RUNTIME ON)
  # The tests' build keeps the code free of warnings: a new one fails it (and is never cached).
  # Except -Wmaybe-uninitialized, whose analysis the sanitizers' checks mislead (GCC's manual
  # warns of exactly that); the optimised build, without sanitizers, keeps it.
  add_compile_options(-Werror -Wno-maybe-uninitialized)
endif()

# The build users run (build-release/, also measured by the benchmarks): optimised and hardened
# (fortified library calls, stack protector, position-independent executables, full RELRO), with
# the same line-level debug information. The sanitized test build checks more than these do.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
if(NOT VOSSA_SANITIZE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-fstack-protector-strong "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
endif()

string(REPLACE "-O0" "" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
set(CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG} -O1")
set(CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG} -O1")

if(VOSSA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VOSSA_UNITY_BATCH_SIZE})
endif()
# Names private to one source file live in "namespace { namespace VOSSA_FILE { ... } }" and are
# named VOSSA_FILE::name outside it. In a unity batch CMake defines VOSSA_FILE differently for
# each file, so two files' private names never meet, whichever files share a batch; compiled
# alone, VOSSA_FILE is a plain name inside the file's anonymous namespace.
set(CMAKE_UNITY_BUILD_UNIQUE_ID VOSSA_FILE)

# Qt's emit/signals/slots macros collide with our own names.
add_compile_definitions(QT_NO_KEYWORDS)

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(benchmark QUIET)
