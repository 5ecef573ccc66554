# Shared precompiled headers: GoogleTest, Qt and the standard headers are
# parsed once per build instead of once per file. Test programs and area
# libraries register here; velmora_apply_shared_pch(), at the end of the top
# CMakeLists, gives each the header that fits it:
#   a test program linking Qt Widgets   velmora_pch_qt_tests
#   any other test program              velmora_pch_tests
#   a library linking Qt Widgets        velmora_pch_qt_library
#   a library linking only Qt Core/Gui  velmora_pch_core_library
#   any other library                   velmora_pch_library
#   a sanitizer test program            velmora_pch_sanitized_tests
# A file whose flags or macros do not match the compiled header reads the
# headers as usual (GCC checks each use), so the result is the same either way.
option(VELMORA_SHARED_PCH "Reuse precompiled headers across test programs and libraries" ON)

set(_velmora_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

# Test code is glue around the libraries: in the CI build it is not
# optimised, which halves its compile time and leaves the libraries' speed
# alone. (A precompiled header serves only files of the same -O level.)
# A test program's files compile in batches (VelmoraTesting.cmake), where GCC takes a
# fixture of a file's anonymous namespace for one of another file's and warns.
set(VELMORA_TEST_COMPILE_OPTIONS $<$<CONFIG:CI>:-O0> -Wno-subobject-linkage)

# Qt's moc runs only for targets whose files declare Q_OBJECT (or a gadget):
# elsewhere its step and its empty compilation unit are saved.
function(velmora_automoc_if_needed target)
  foreach(f ${ARGN})
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(EXISTS ${f})
      file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(hits)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# The same for a program made of the given sources: they and the headers
# beside them are scanned.
function(velmora_automoc_for_sources target)
  set(scan ${ARGN})
  foreach(f ${ARGN})
    get_filename_component(f ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(d ${f} DIRECTORY)
    file(GLOB h ${d}/*.h)
    list(APPEND scan ${h})
  endforeach()
  list(REMOVE_DUPLICATES scan)
  velmora_automoc_if_needed(${target} ${scan})
endfunction()

function(velmora_register_pch target kind)
  set_property(GLOBAL APPEND PROPERTY VELMORA_PCH_${kind} ${target})
endfunction()

# WIDGETS when Qt6::Widgets is in the target's link closure, CORE when only
# Qt6::Core (with or without Qt6::Gui) is, NONE otherwise.
function(_velmora_qt_level target out)
  set(seen "")
  set(todo ${target})
  set(level NONE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(level WIDGETS)
      break()
    elseif(t MATCHES "^Qt6::(Core|Gui)$")
      set(level CORE)
      continue()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${t} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(imported ${t} IMPORTED)
      if(NOT imported)
        list(APPEND props LINK_LIBRARIES)
      endif()
    endif()
    foreach(p ${props})
      get_target_property(deps ${t} ${p})
      if(deps)
        foreach(d ${deps})
          # $<LINK_ONLY:x> and other wrappers: keep the name inside.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          if(NOT d MATCHES "^\\$<")
            list(APPEND todo ${d})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

function(_velmora_pch_producer name header qt gtest)
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${_velmora_pch_dir}/stub.cpp)
  if(qt STREQUAL "WIDGETS")
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  elseif(qt STREQUAL "CORE")
    target_link_libraries(${name} PRIVATE Qt6::Core)
  endif()
  if(gtest)
    target_link_libraries(${name} PRIVATE GTest::gtest)
    if(qt STREQUAL "WIDGETS")
      target_compile_definitions(${name} PRIVATE VELMORA_PCH_QT)
    endif()
  endif()
  target_precompile_headers(${name} PRIVATE ${header})
endfunction()

function(velmora_apply_shared_pch)
  if(NOT VELMORA_SHARED_PCH)
    return()
  endif()
  _velmora_pch_producer(velmora_pch_tests ${_velmora_pch_dir}/test_headers.h NONE TRUE)
  _velmora_pch_producer(velmora_pch_qt_tests ${_velmora_pch_dir}/test_headers.h WIDGETS TRUE)
  _velmora_pch_producer(velmora_pch_qt_library ${_velmora_pch_dir}/qt_headers.h WIDGETS FALSE)
  _velmora_pch_producer(velmora_pch_core_library ${_velmora_pch_dir}/qt_headers.h CORE FALSE)
  _velmora_pch_producer(velmora_pch_library ${_velmora_pch_dir}/qt_headers.h NONE FALSE)
  foreach(p velmora_pch_tests velmora_pch_qt_tests)
    target_compile_options(${p} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
    # Test programs are executables: their position-independent flag is the
    # last -fPIC (see velmora_add_test), which the header must share.
    target_compile_options(${p} PRIVATE -fPIC)
  endforeach()

  get_property(tests GLOBAL PROPERTY VELMORA_PCH_TEST)
  foreach(t ${tests})
    _velmora_qt_level(${t} qt)
    if(qt STREQUAL "WIDGETS")
      target_compile_definitions(${t} PRIVATE VELMORA_PCH_QT)
      target_precompile_headers(${t} REUSE_FROM velmora_pch_qt_tests)
    else()
      target_precompile_headers(${t} REUSE_FROM velmora_pch_tests)
    endif()
  endforeach()
  get_property(sanitized GLOBAL PROPERTY VELMORA_PCH_SANITIZED)
  if(sanitized)
    _velmora_pch_producer(velmora_pch_sanitized_tests ${_velmora_pch_dir}/test_headers.h NONE TRUE)
    target_compile_options(velmora_pch_sanitized_tests PRIVATE ${VELMORA_SANITIZED_COMPILE_OPTIONS})
    foreach(t ${sanitized})
      target_precompile_headers(${t} REUSE_FROM velmora_pch_sanitized_tests)
    endforeach()
  endif()
  get_property(libs GLOBAL PROPERTY VELMORA_PCH_LIBRARY)
  foreach(t ${libs})
    # Clang refuses a header compiled with another symbol visibility (GCC reads the headers
    # as usual then): a library that hides its symbols compiles without the shared header.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
      get_target_property(inlines ${t} VISIBILITY_INLINES_HIDDEN)
      if((visibility AND NOT visibility STREQUAL "default") OR inlines)
        continue()
      endif()
    endif()
    _velmora_qt_level(${t} qt)
    if(qt STREQUAL "WIDGETS")
      target_precompile_headers(${t} REUSE_FROM velmora_pch_qt_library)
    elseif(qt STREQUAL "CORE")
      target_precompile_headers(${t} REUSE_FROM velmora_pch_core_library)
    else()
      target_precompile_headers(${t} REUSE_FROM velmora_pch_library)
    endif()
  endforeach()
endfunction()
