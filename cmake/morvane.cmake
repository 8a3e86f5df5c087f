# morvane_library(NAME SOURCES ... DEPS ...): a static library of one subsystem.
# Sources ending in _test.cpp are collected into NAME_test, run by CTest.
function(morvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;TESTS;DEPS;TEST_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(WIN32 AND ARG_TESTS)
    # Test files whose fixtures only a POSIX system builds (see
    # cmake/windows-deps.cmake) stay out of the Windows build.
    list(REMOVE_ITEM ARG_TESTS ${MORVANE_POSIX_ONLY_TESTS})
  endif()
  if(MORVANE_BUILD_TESTS AND ARG_TESTS)
    add_executable(${name}_test ${ARG_TESTS})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_test PRIVATE ${name} morvane_testing ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(WIN32)
      # Under Wine each start costs seconds: one test entry per binary.
      list(JOIN MORVANE_POSIX_ONLY_CASES ":" posix_only)
      add_test(NAME ${name} COMMAND ${name}_test --gtest_filter=-${posix_only})
    else()
      gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 30)
    endif()
  endif()
endfunction()
