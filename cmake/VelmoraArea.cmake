option(VELMORA_UNITY_LIBRARIES "Compile the files of an area library in batches" ON)

# velmora_area_library(<target> [SHARED] LIBS <deps...> [TEST_LIBS <deps...>]
#                      [TEST_GROUP <name> <files...>] [SHARED_CASES <files...>])
# One library of an area: every src/*.cpp of the folder, headers in src/ and
# include/, and its tests (see velmora_area_tests).
function(velmora_area_library target)
  cmake_parse_arguments(A "SHARED" "" "LIBS;TEST_LIBS;TEST_GROUP;SHARED_CASES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(A_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
      $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/src>)
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  # The files compile in batches, as the test programs' do: a file whose own helpers share a
  # name with another file's of the library is listed in velmora_own_unit(...).
  if(VELMORA_UNITY_LIBRARIES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH})
  endif()
  velmora_register_pch(${target} LIBRARY)
  file(GLOB_RECURSE headers ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  velmora_automoc_if_needed(${target} ${sources} ${headers})
  velmora_area_tests(${target} LIBS ${target} ${A_TEST_LIBS} TEST_GROUP ${A_TEST_GROUP}
      SHARED_CASES ${A_SHARED_CASES})
endfunction()

# velmora_area_tests(<prefix> LIBS <targets...> [TEST_GROUP <name> <files...>]
#                    [SHARED_CASES <files...>])
# The tests of a folder, linked into as few programs as can share a process:
#   <prefix>_tests      every tests/*_test.cpp (and the other tests/*.cpp helpers),
#   <prefix>_gui_tests  every tests/*_gui_test.cpp, under one QApplication,
#   <prefix>_<name>_tests  the files of TEST_GROUP (a group that must build on
#                       its own, e.g. for the sanitizer pass), named by stem.
# SHARED_CASES names files (by stem) that a sanitizer program runs too: those of each program
# compile once, as the object library <program>_cases (velmora_test_cases), which the program
# takes and the sanitizer program names in velmora_sanitized_test(... CASES ...).
# CTest still lists every case. Folders add their own properties to these targets.
function(velmora_area_tests prefix)
  cmake_parse_arguments(A "" "" "LIBS;TEST_GROUP;SHARED_CASES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(group_files "")
  set(group_name "")
  if(A_TEST_GROUP)
    list(POP_FRONT A_TEST_GROUP group_name)
    foreach(stem ${A_TEST_GROUP})
      list(APPEND group_files ${dir}/${stem}.cpp)
    endforeach()
  endif()
  set(shared_files "")
  foreach(stem ${A_SHARED_CASES})
    list(APPEND shared_files ${dir}/${stem}.cpp)
  endforeach()
  set(logic "")
  set(gui "")
  set(helpers "")
  # The shared files of each program: <program name>_shared.
  set(shared_programs "")
  foreach(f ${all})
    get_filename_component(stem ${f} NAME_WE)
    if(f IN_LIST shared_files)
      if(f IN_LIST group_files)
        set(program ${prefix}_${group_name}_tests)
      elseif(stem MATCHES "_gui_test$")
        set(program ${prefix}_gui_tests)
      else()
        set(program ${prefix}_tests)
      endif()
      list(APPEND ${program}_shared ${f})
      list(APPEND shared_programs ${program})
      continue()
    elseif(f IN_LIST group_files)
      continue()
    elseif(stem MATCHES "_gui_test$")
      list(APPEND gui ${f})
    elseif(stem MATCHES "_test$")
      list(APPEND logic ${f})
    else()
      list(APPEND helpers ${f})
    endif()
  endforeach()
  foreach(f ${shared_files})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "SHARED_CASES: no test file ${f}")
    endif()
  endforeach()
  if(shared_files)
    list(REMOVE_ITEM group_files ${shared_files})
  endif()
  if(logic OR ${prefix}_tests_shared)
    velmora_add_test(${prefix}_tests SOURCES ${logic} ${helpers} LIBS ${A_LIBS})
  endif()
  if(gui OR ${prefix}_gui_tests_shared)
    velmora_add_test(${prefix}_gui_tests GUI SOURCES ${gui} ${helpers} LIBS ${A_LIBS})
  endif()
  if(group_files OR ${prefix}_${group_name}_tests_shared)
    velmora_add_test(${prefix}_${group_name}_tests SOURCES ${group_files} ${helpers} LIBS ${A_LIBS})
  endif()
  list(REMOVE_DUPLICATES shared_programs)
  foreach(program ${shared_programs})
    velmora_test_cases(${program}_cases SOURCES ${${program}_shared} LIBS ${A_LIBS})
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${program}_cases>)
  endforeach()
endfunction()
