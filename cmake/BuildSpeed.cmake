# What keeps a clean build short and a rebuild a matter of seconds.
#
# ccache, when present, fronts the compilers; its cache is the user's
# (~/.cache/ccache), so a second clone of the tree reuses the first one's
# objects (test.sh sets CCACHE_BASEDIR to the source folder).
find_program(VELMORA_CCACHE ccache)
# The shared precompiled headers (cmake/PrecompiledHeaders.cmake) are cached
# too once ccache may take their macros and time stamps as they are.
find_program(VELMORA_ENV env)
if(VELMORA_CCACHE AND VELMORA_ENV AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher ${VELMORA_ENV}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${VELMORA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# The compiler's stages hand their output on through pipes instead of temporary files.
add_compile_options(-pipe)

# The speed measurements (bench/): a developer build makes them; the CI build leaves them out,
# as it runs none of them (test.sh says which).
option(VELMORA_BENCH "Build the speed measurements in bench/" ON)

# A fast linker: mold, else lld, else the default one.
option(VELMORA_FAST_LINKER "Link with mold or lld when present" ON)
if(VELMORA_FAST_LINKER)
  find_program(VELMORA_MOLD mold)
  find_program(VELMORA_LLD ld.lld)
  if(VELMORA_MOLD)
    add_link_options(-fuse-ld=mold)
  elseif(VELMORA_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The CI build type: optimised at -O1, which compiles faster than -O2 and
# runs the tests about as fast, without the debug information that nobody
# reads there. (Test code and the sanitizer programs go lower still; see
# PrecompiledHeaders.cmake and Sanitizers.cmake.)
# (Enabling the languages leaves these empty in the cache for a type of our
# own, so an empty value takes the default.)
foreach(kind C CXX)
  if(NOT CMAKE_${kind}_FLAGS_CI)
    set(CMAKE_${kind}_FLAGS_CI "-O1 -DNDEBUG")
  endif()
endforeach()
# GCC collects its garbage less often there (a little more memory, about a gigabyte for the
# largest batch of test files, for about a tenth less compile time).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:CI>:--param=ggc-min-expand=100> $<$<CONFIG:CI>:--param=ggc-min-heapsize=524288>)
endif()
