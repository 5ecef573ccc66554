# What keeps a clean build short and a rebuild a matter of seconds.
#
# ccache, when present, fronts the compilers; its cache is the user's
# (~/.cache/ccache), so a second clone of the tree reuses the first one's
# objects (test.sh sets CCACHE_BASEDIR to the source folder).
find_program(VELMORA_CCACHE ccache)
if(VELMORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE})
endif()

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

# The CI build type: optimised like RelWithDebInfo, without the debug
# information that nobody reads there.
# (Enabling the languages leaves these empty in the cache for a type of our
# own, so an empty value takes the default.)
foreach(kind C CXX)
  if(NOT CMAKE_${kind}_FLAGS_CI)
    set(CMAKE_${kind}_FLAGS_CI "-O2 -DNDEBUG")
  endif()
endforeach()
