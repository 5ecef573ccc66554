option(VELMORA_UNITY_LIBRARIES "Compile the files of an area library in batches" ON)

# velmora_area_library(<target> [SHARED] LIBS <deps...> [TEST_LIBS <deps...>]
#                      [TEST_GROUP <name> <files...>])
# One library of an area: every src/*.cpp of the folder, headers in src/ and
# include/, and its tests (see velmora_area_tests).
function(velmora_area_library target)
  cmake_parse_arguments(A "SHARED" "" "LIBS;TEST_LIBS;TEST_GROUP" ${ARGN})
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
  velmora_area_tests(${target} LIBS ${target} ${A_TEST_LIBS} TEST_GROUP ${A_TEST_GROUP})
endfunction()

# velmora_area_tests(<prefix> LIBS <targets...> [TEST_GROUP <name> <files...>])
# The tests of a folder, linked into as few programs as can share a process:
#   <prefix>_tests      every tests/*_test.cpp (and the other tests/*.cpp helpers),
#   <prefix>_gui_tests  every tests/*_gui_test.cpp, under one QApplication,
#   <prefix>_<name>_tests  the files of TEST_GROUP (a group that must build on
#                       its own, e.g. for the sanitizer pass), named by stem.
# CTest still lists every case. Folders add their own properties to these targets.
function(velmora_area_tests prefix)
  cmake_parse_arguments(A "" "" "LIBS;TEST_GROUP" ${ARGN})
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
  set(logic "")
  set(gui "")
  set(helpers "")
  foreach(f ${all})
    get_filename_component(stem ${f} NAME_WE)
    if(f IN_LIST group_files)
      continue()
    elseif(stem MATCHES "_gui_test$")
      list(APPEND gui ${f})
    elseif(stem MATCHES "_test$")
      list(APPEND logic ${f})
    else()
      list(APPEND helpers ${f})
    endif()
  endforeach()
  if(logic)
    velmora_add_test(${prefix}_tests SOURCES ${logic} ${helpers} LIBS ${A_LIBS})
  endif()
  if(gui)
    velmora_add_test(${prefix}_gui_tests GUI SOURCES ${gui} ${helpers} LIBS ${A_LIBS})
  endif()
  if(group_files)
    velmora_add_test(${prefix}_${group_name}_tests SOURCES ${group_files} ${helpers} LIBS ${A_LIBS})
  endif()
endfunction()
