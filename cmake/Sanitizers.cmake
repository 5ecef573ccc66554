# VELMORA_ASAN: builds everything with AddressSanitizer (and UndefinedBehaviorSanitizer),
# for the runs that feed damaged files to the readers.
option(VELMORA_ASAN "Build with AddressSanitizer" OFF)
if(VELMORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# VELMORA_FUZZ (clang only): every target gets libFuzzer's coverage hooks and
# both sanitizers, so the targets in fuzz/ see the code they call.
option(VELMORA_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
