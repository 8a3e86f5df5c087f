# morvane_library(NAME SOURCES ... DEPS ...): a static library of one subsystem.
# Sources ending in _test.cpp are collected into NAME_test, run by CTest.
#
# Every test carries one label of the layer it belongs to, so one layer runs
# alone (`ctest -L unit`, or the test presets of CMakePresets.json):
#   unit      the GoogleTest suites, the morvane-invoke checks, the front end's
#             Vitest suites and type check
#   real-cli  what runs the pinned real `claude` and `codex` (tools/agents)
#   browser   playwright-core driving chromium against the real back end
#   window    the real window under Xvfb
#   windows   the cross-built tests under Wine
#   fuzz      the libFuzzer targets (the fuzz build only)
function(morvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;TESTS;DEPS;TEST_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(WIN32 AND ARG_TESTS)
    # A test file named *_posix_test.cpp holds what only a POSIX system can
    # set up (symbolic links, which Wine cannot make, permission bits, sh
    # scripts as fake programs, the POSIX launcher and error texts, Linux's
    # path limits, JSON fixtures holding a path unescaped); the Windows side
    # of the same behaviour is tested by win32/*_test.cpp. Nothing else
    # leaves a case out of the Windows run.
    list(FILTER ARG_TESTS EXCLUDE REGEX "_posix_test\\.cpp$")
  endif()
  if(MORVANE_BUILD_TESTS AND ARG_TESTS)
    add_executable(${name}_test ${ARG_TESTS})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_test PRIVATE ${name} morvane_testing ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(WIN32)
      # Under Wine each start costs seconds: one test entry per binary.
      add_test(NAME ${name} COMMAND ${name}_test)
      set_tests_properties(${name} PROPERTIES LABELS windows)
    else()
      gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
    endif()
  endif()
endfunction()
