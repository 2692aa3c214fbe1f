# Sources of the calling folder and its subfolders, leaving out subfolders
# that hold a CMakeLists.txt of their own (they are libraries or test
# programs of their own).
function(talox_collect_sources OUT)
  cmake_parse_arguments(ARG "" "" "PATTERNS" ${ARGN})
  set(globs)
  foreach(pattern ${ARG_PATTERNS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${globs})
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(own_dir ${list_file} DIRECTORY)
    list(FILTER found EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  set(${OUT} ${found} PARENT_SCOPE)
endfunction()

# Every subsystem folder is one static library of all the .cpp files in it
# and its subfolders.
function(talox_library NAME)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  talox_collect_sources(sources PATTERNS *.cpp *.c)
  # The program's entry point is not part of any library.
  list(FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
  if(NOT sources)
    # A library with no code yet still gets a target so dependants link.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
  endif()
  add_library(${NAME} STATIC ${sources})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(${NAME} PUBLIC ${ARG_DEPENDS})
endfunction()

# One GoogleTest executable for the calling test folder: every *Tests.cpp in
# it and its subfolders, with the folder's other .cpp files as helpers.
function(talox_tests NAME)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS" ${ARGN})
  talox_collect_sources(tests PATTERNS *.cpp)
  if(NOT tests)
    return()
  endif()
  set(NAME ${NAME}Tests)
  add_executable(${NAME} ${tests})
  target_include_directories(${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${NAME} PRIVATE TaloxTestSupport TaloxDrivenSteadyClock ${ARG_DEPENDS} GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  talox_precompile_test_headers(${NAME})
  talox_test_program_options(${NAME})
  talox_register_tests(${NAME} LABELS ${ARG_LABELS})
endfunction()

# Tests of a test program, those that FILTER (a GoogleTest filter) picks,
# run again with their temporary folders on a FUSE mount of each of KINDS
# (Tests/Support/run-on-fuse.sh): one CTest test a kind, NAMEOnSshfs say,
# whether or not the programs run in shards; skipped where the machine
# cannot mount that kind.
function(talox_tests_on_fuse TARGET)
  cmake_parse_arguments(ARG "" "NAME;FILTER" "KINDS" ${ARGN})
  foreach(kind ${ARG_KINDS})
    string(SUBSTRING ${kind} 0 1 initial)
    string(TOUPPER ${initial} initial)
    string(SUBSTRING ${kind} 1 -1 rest)
    set(name ${ARG_NAME}On${initial}${rest})
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/Tests/Support/run-on-fuse.sh ${kind}
                                  ${CMAKE_CURRENT_BINARY_DIR} $<TARGET_FILE:${TARGET}> --gtest_filter=${ARG_FILTER})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

# One Google Benchmark executable per *Bench.cpp file in the calling folder.
function(talox_benchmarks)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  foreach(bench ${benches})
    get_filename_component(stem ${bench} NAME_WE)
    add_executable(${stem} ${bench})
    foreach(dep ${ARG_DEPENDS})
      if(TARGET ${dep})
        target_link_libraries(${stem} PRIVATE ${dep})
      endif()
    endforeach()
    target_link_libraries(${stem} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    if(TALOX_TESTS)
      target_link_libraries(${stem} PRIVATE TaloxTestSupport TaloxWorldFixtures TaloxDrivenSteadyClock)
    endif()
  endforeach()
endfunction()
