include(GoogleTest)

option(VELMORA_UNITY_TESTS "Compile the files of a test program in batches" ON)
set(VELMORA_UNITY_BATCH 16 CACHE STRING "Test files compiled together as one unit")

# The test mains and what every window test may use (testsupport/): the private sandbox
# the answer to modal windows and the layout check of windows.
set(VELMORA_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../testsupport)
add_library(velmora_test_main STATIC ${VELMORA_TEST_SUPPORT_DIR}/test_main.cpp)
target_link_libraries(velmora_test_main PUBLIC GTest::gtest)
target_include_directories(velmora_test_main PUBLIC ${VELMORA_TEST_SUPPORT_DIR})
add_library(velmora_gui_test_main STATIC ${VELMORA_TEST_SUPPORT_DIR}/gui_test_main.cpp
    ${VELMORA_TEST_SUPPORT_DIR}/modal_answer.cpp ${VELMORA_TEST_SUPPORT_DIR}/layout_check.cpp)
target_include_directories(velmora_gui_test_main PUBLIC ${VELMORA_TEST_SUPPORT_DIR})
target_link_libraries(velmora_gui_test_main PUBLIC Qt6::Widgets GTest::gtest)

# The stand-in that tests start under the outside tools' names (testsupport/tool_names.h).
add_executable(velmora_tool_standin ${VELMORA_TEST_SUPPORT_DIR}/tool_standin.cpp)

# velmora_uses_tool_standin(<program> <files...>): those test files of the program start it.
function(velmora_uses_tool_standin program)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES COMPILE_DEFINITIONS VELMORA_TOOL_STANDIN="$<TARGET_FILE:velmora_tool_standin>")
  add_dependencies(${program} velmora_tool_standin)
endfunction()

# velmora_own_unit(<files...>)
# Test files that compile on their own, outside their program's batches: each
# defines helpers under a name that another file of the same program uses too.
function(velmora_own_unit)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# How test code compiles, in a test program or an object library of cases.
function(_velmora_test_code target)
  # -fPIC after CMake's -fPIE, as Qt asks anyway: one flag for every test
  # program, so they can share a precompiled header.
  target_compile_options(${target} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS} -fPIC)
  # Several test files compile as one unit: the shared headers and GoogleTest's
  # templates are read and instantiated once per batch instead of once per file.
  if(VELMORA_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH})
  endif()
  velmora_register_pch(${target} TEST)
  velmora_automoc_for_sources(${target} ${ARGN})
endfunction()

# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [TIMEOUT <seconds>])
# One GoogleTest program, registered with CTest case by case (each case runs
# in a process of its own). GUI tests run with the offscreen Qt platform. A case
# that hangs fails after 60 s; a program whose cases need longer names its own.
# A new test program always goes through here (or velmora_area_tests), so the
# build budget holds: no debug information in CI, one program per folder.
function(velmora_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  # The data folder of the tests (their source folder) is known to the program itself,
  # so it runs alike with or without CTest; VELMORA_TEST_DATA still chooses another.
  set(data_dir_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_data_dir.cpp)
  file(CONFIGURE OUTPUT ${data_dir_source} CONTENT
"// Generated: the test data folder of ${name}, unless the environment names one.
#include <cstdlib>
namespace {
[[maybe_unused]] const int kDataDirSet = ::setenv(\"VELMORA_TEST_DATA\", \"${CMAKE_CURRENT_SOURCE_DIR}\", 0);
}
")
  set_source_files_properties(${data_dir_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  add_executable(${name} ${T_SOURCES} ${data_dir_source})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_gui_test_main GTest::gtest Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_test_main GTest::gtest Threads::Threads)
  endif()
  _velmora_test_code(${name} ${T_SOURCES})
  # One variable only: a list here would reach the discovered tests as
  # separate property names. The test mains choose the offscreen platform.
  # test.sh also runs every program whole (all its cases in one process): the list it reads.
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_PROGRAMS
      "${name}|$<TARGET_FILE:${name}>|${CMAKE_CURRENT_BINARY_DIR}|${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELMORA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}" TIMEOUT ${T_TIMEOUT}
    DISCOVERY_MODE PRE_TEST)
endfunction()

# velmora_test_cases(<name> SOURCES <files...> LIBS <targets...>)
# Test files that two programs run (a test program and a sanitizer program, which instruments
# the code under test only), compiled once as test code: an object library the test program
# takes with target_sources(<program> PRIVATE $<TARGET_OBJECTS:<name>>) and the sanitizer
# program with velmora_sanitized_test(... CASES <name>).
function(velmora_test_cases name)
  cmake_parse_arguments(C "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${C_SOURCES})
  target_link_libraries(${name} PRIVATE ${C_LIBS} velmora_test_main GTest::gtest)
  _velmora_test_code(${name} ${C_SOURCES})
endfunction()

# velmora_write_test_programs(): the list of every test program (name|program|working
# folder|data folder, one a line) in <build>/test_programs.txt, for the whole-program runs.
function(velmora_write_test_programs)
  get_property(programs GLOBAL PROPERTY VELMORA_TEST_PROGRAMS)
  list(JOIN programs "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_programs.txt CONTENT "${lines}\n")
endfunction()
