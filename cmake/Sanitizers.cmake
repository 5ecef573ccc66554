# VELMORA_ASAN: builds everything with AddressSanitizer (and UndefinedBehaviorSanitizer),
# for the runs that feed damaged files to the readers.
option(VELMORA_ASAN "Build with AddressSanitizer" OFF)
if(VELMORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_sanitized_test(<name> [SOURCES <tests...>] [CASES <object libraries...>]
#                        INSTRUMENT <targets...> [LIBS <targets...>])
# A test program under AddressSanitizer and UndefinedBehaviorSanitizer inside the
# ordinary build: the sources of the INSTRUMENT libraries (or those the library
# names, see below) are compiled with the
# sanitizers (once, as <library>_sanitized, for all such programs) and linked in
# as objects, everything below them is linked as it is. Built only on
# request (test.sh's sanitizer pass), so a clean build pays for it once there.
# CASES takes test files already compiled for the test programs (velmora_test_cases, or an area's
# SHARED_CASES), as they are: the sanitizers watch the instrumented libraries they drive. They
# come after the instrumented objects on the link line, so that of an inline function or a
# template both compile, the program keeps the instrumented copy.
function(velmora_sanitized_test name)
  cmake_parse_arguments(S "" "" "SOURCES;CASES;INSTRUMENT;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${S_SOURCES})
  foreach(t ${S_INSTRUMENT})
    # The library's sources compiled once with the sanitizers, for every
    # sanitizer program that instruments it.
    if(NOT TARGET ${t}_sanitized)
      get_target_property(dir ${t} SOURCE_DIR)
      get_target_property(sources ${t} SOURCES)
      # A library may name the files that handle outside input (its property
      # VELMORA_SANITIZED_SOURCES, paths below its folder): only those are
      # instrumented, the rest comes from its archive as it is.
      get_target_property(only ${t} VELMORA_SANITIZED_SOURCES)
      set(files "")
      foreach(f ${sources})
        if(NOT IS_ABSOLUTE ${f})
          set(f ${dir}/${f})
        endif()
        if(only)
          file(RELATIVE_PATH rel ${dir} ${f})
          if(NOT rel IN_LIST only)
            continue()
          endif()
        endif()
        list(APPEND files ${f})
      endforeach()
      add_library(${t}_sanitized OBJECT EXCLUDE_FROM_ALL ${files})
      target_include_directories(${t}_sanitized PRIVATE $<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>)
      target_compile_definitions(${t}_sanitized PRIVATE $<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>)
      target_link_libraries(${t}_sanitized PRIVATE $<TARGET_PROPERTY:${t},LINK_LIBRARIES>)
      target_compile_options(${t}_sanitized PRIVATE ${VELMORA_SANITIZED_COMPILE_OPTIONS})
      # A library whose cases run long tables through it (VELMORA_SANITIZED_OPTIMIZED, the
      # decoder cores and their framework) is instrumented at -O1 in the CI build too: the
      # tables run several times faster for a few seconds more of compiling.
      get_target_property(optimized ${t} VELMORA_SANITIZED_OPTIMIZED)
      if(optimized)
        target_compile_options(${t}_sanitized PRIVATE $<$<CONFIG:CI>:-O1>)
      endif()
      # Moc runs for the copy only where it runs for the library.
      get_target_property(moc ${t} AUTOMOC)
      set_target_properties(${t}_sanitized PROPERTIES AUTOMOC ${moc})
      # The copy compiles in the library's batches where the library does: its files are known
      # to build together, those that must build alone (velmora_own_unit, set in the library's
      # folder) alone here too.
      get_target_property(unity ${t} UNITY_BUILD)
      if(unity)
        get_target_property(batch ${t} UNITY_BUILD_BATCH_SIZE)
        set_target_properties(${t}_sanitized PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        foreach(f ${files})
          get_source_file_property(alone ${f} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
          if(alone)
            set_source_files_properties(${f} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endforeach()
      endif()
    endif()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${t}_sanitized>)
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>)
    # The instrumented objects define the library's symbols first, so the
    # library's own archive further down the link line gives only what they lack.
    target_link_libraries(${name} PRIVATE $<TARGET_PROPERTY:${t},LINK_LIBRARIES>)
    # Of a library instrumented in part, the archive gives the rest.
    get_target_property(only ${t} VELMORA_SANITIZED_SOURCES)
    if(only)
      target_link_libraries(${name} PRIVATE ${t})
    endif()
  endforeach()
  foreach(c ${S_CASES})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${c}>)
  endforeach()
  target_link_libraries(${name} PRIVATE ${S_LIBS} velmora_test_main GTest::gtest Threads::Threads)
  # Unoptimised in the CI build: the reports stay exact and the instrumented
  # copies compile in a third of the time of -O2.
  target_compile_options(${name} PRIVATE ${VELMORA_SANITIZED_COMPILE_OPTIONS})
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  # Its own test files, if any, read the sanitized shared header (compiled only when some
  # program has such files).
  if(S_SOURCES)
    velmora_register_pch(${name} SANITIZED)
  endif()
  velmora_automoc_for_sources(${name} ${S_SOURCES})
endfunction()
# velmora_unity_apart(<library>): a library instrumented in part (VELMORA_SANITIZED_SOURCES)
# compiles in batches that hold either only the files it names or only the others, so that each
# member of its archive is wholly replaced by the instrumented objects or not at all.
function(velmora_unity_apart target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  get_target_property(only ${target} VELMORA_SANITIZED_SOURCES)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT batch)
    set(batch ${VELMORA_UNITY_BATCH})
  endif()
  set(count_readers 0)
  set(count_rest 0)
  foreach(f ${sources})
    if(NOT IS_ABSOLUTE ${f})
      set(f ${dir}/${f})
    endif()
    file(RELATIVE_PATH rel ${dir} ${f})
    if(rel IN_LIST only)
      set(kind readers)
    else()
      set(kind rest)
    endif()
    math(EXPR n "${count_${kind}} / ${batch}")
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set_source_files_properties(${f} DIRECTORY ${dir} PROPERTIES UNITY_GROUP ${kind}_${n})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
set(VELMORA_SANITIZED_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=all $<$<CONFIG:CI>:-O0> -fPIC)
# VELMORA_FUZZ (clang only): every target gets libFuzzer's coverage hooks and
# both sanitizers, so the targets in fuzz/ see the code they call.
option(VELMORA_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # The bracket depth: clang deduces a std::array of a few hundred table rows (the
  # set-up database's field table) through a fold of that many terms.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -fbracket-depth=1024)
  add_link_options(-fsanitize=address,undefined)
endif()
