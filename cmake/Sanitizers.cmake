# Sanitizer and fuzzing flags for the whole build (our code and the tests).
if(ORV_SANITIZE AND ORV_TSAN)
  message(FATAL_ERROR "ORV_SANITIZE and ORV_TSAN are separate builds")
endif()
if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ORV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ORV_FUZZ needs clang (libFuzzer)")
endif()
if(ORV_FUZZ)
  # Coverage for the fuzzers reaches into our libraries too; the runtime
  # itself is linked only into the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
