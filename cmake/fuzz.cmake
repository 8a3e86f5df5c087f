# The fuzz build: clang's libFuzzer with AddressSanitizer and UBSan. Every
# library is instrumented, so the fuzzer steers by the coverage of the code
# it reaches.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "MORVANE_BUILD_FUZZ needs clang 16 or later: configure with "
                      "-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16")
endif()
# clang 16 implements what libstdc++ 12's <expected> needs (conditionally
# trivial special members) but still announces the older concepts level,
# which hides the header's contents. clang 14 lacks the feature itself.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L> -Wno-macro-redefined)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
# Each target's short run is a CTest test, also in a build without the unit tests.
enable_testing()
