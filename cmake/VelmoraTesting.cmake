include(GoogleTest)

add_library(velmora_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
target_link_libraries(velmora_test_main PUBLIC GTest::gtest)
add_library(velmora_gui_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/gui_test_main.cpp)
target_link_libraries(velmora_gui_test_main PUBLIC Qt6::Widgets GTest::gtest)

# velmora_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# One GoogleTest program, registered with CTest case by case. GUI tests run
# with the offscreen Qt platform.
function(velmora_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_gui_test_main GTest::gtest Threads::Threads)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_test_main GTest::gtest Threads::Threads)
  endif()
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} TIMEOUT 300
    DISCOVERY_MODE PRE_TEST)
endfunction()
