# What makes a build from scratch quick, as CI's is on a small machine.

# mold, or else lld, links in a fraction of the time of the system linker;
# the many test and fuzz programs are each a large link. Used when
# installed (scripts/install-test-deps.sh installs mold), never required.
option(TALOX_FAST_LINKER "Link with mold or lld when one is installed" ON)
if(TALOX_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold TALOX_HAVE_MOLD)
  if(TALOX_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  else()
    check_linker_flag(CXX -fuse-ld=lld TALOX_HAVE_LLD)
    if(TALOX_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()

# Compiling the files of a library or test program in batches, one
# translation unit a batch, parses the headers they share once a batch
# instead of once a file: most of a build from scratch. Off by default: a
# change recompiles its whole batch, and a warm ccache serves a developer
# better. CI turns it on (.ci/run).
option(TALOX_UNITY_BUILD "Compile the files of each target in batches" OFF)
if(TALOX_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # A batch includes each file as it would a header, and GCC then takes a
  # test fixture in a file's anonymous namespace for one a header declares.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Files of the calling folder (paths relative to it) that each stay a
# translation unit of their own in a batched build: a helper of theirs has
# the name and signature of one in a neighbouring file, which a shared
# translation unit would see twice.
function(talox_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Options for the test programs' own files: their checks, not the code they
# test, which the libraries hold. The optimiser is most of what compiling
# them costs and buys them nothing measurable (the tests ran as fast at -O0
# as at -O1), so CI builds them at -O0 (scripts/configure-build.sh) while the
# libraries keep the build's level.
set(TALOX_TEST_PROGRAM_OPTIONS "" CACHE STRING "Extra compile options for the test programs' own files")

function(talox_test_program_options TARGET)
  if(TALOX_TEST_PROGRAM_OPTIONS)
    target_compile_options(${TARGET} PRIVATE ${TALOX_TEST_PROGRAM_OPTIONS})
  endif()
endfunction()

# GoogleTest's headers are a large part of compiling each test file: with
# this on, every test program parses them once. Off by default: ccache does
# not cache files built with a precompiled header, and a warm cache beats it.
option(TALOX_PRECOMPILED_HEADERS "Precompile GoogleTest's headers for the test programs" OFF)

function(talox_precompile_test_headers TARGET)
  if(TALOX_PRECOMPILED_HEADERS)
    target_precompile_headers(${TARGET} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
  endif()
endfunction()

# Third-party code is neither sanitized nor instrumented for coverage: its
# faults are not ours to find, and instrumenting it costs more to compile
# than the rest of a library.
function(talox_third_party TARGET)
  get_target_property(options ${TARGET} COMPILE_OPTIONS)
  if(options)
    list(FILTER options EXCLUDE REGEX "^-fsanitize")
    set_target_properties(${TARGET} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endfunction()

# Each GoogleTest program's tests as CTest tests: one a test (a process each,
# which a developer can run and rerun alone), or with TALOX_TEST_SHARDS set
# the program run whole in that many shards, its tests dealt out among them.
# Starting a test program costs a good part of a tenth of a core's second,
# two thousand times over: a small CI machine runs shards.
set(TALOX_TEST_SHARDS 0 CACHE STRING "Run each test program as this many CTest shards (0: one CTest test a test)")

function(talox_register_tests TARGET)
  cmake_parse_arguments(ARG "RUN_SERIAL" "" "LABELS" ${ARGN})
  if(TALOX_TEST_SHARDS GREATER 0)
    math(EXPR last "${TALOX_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(name ${TARGET}.Shard${shard})
      add_test(NAME ${name} COMMAND ${TARGET} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT
                                              "GTEST_TOTAL_SHARDS=${TALOX_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(ARG_RUN_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
      endif()
    endforeach()
  else()
    set(serial)
    if(ARG_RUN_SERIAL)
      set(serial RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${TARGET} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}" ${serial})
  endif()
endfunction()
