# VELMORA_ASAN: builds everything with AddressSanitizer (and UndefinedBehaviorSanitizer),
# for the runs that feed damaged files to the readers.
option(VELMORA_ASAN "Build with AddressSanitizer" OFF)
if(VELMORA_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
