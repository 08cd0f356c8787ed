# The few ways a target is made here, so that every folder builds alike.
#
#   orv_library(NAME n [DEPS ...])                  one library of the .cpp files of this folder
#   orv_tests(NAME n [DEPS ...] [SOURCES ...] [LABELS ...] [TIMEOUT s])
#                                                   one GoogleTest program; each test is a ctest test
#   orv_benchmark(NAME n [DEPS ...] SOURCES ...)    a Google Benchmark program (run once by CI)
#   orv_tool(NAME n [DEPS ...] SOURCES ...)         a developer tool, built, never installed
#   orv_program(NAME n [DEPS ...] SOURCES ...)      a program of the product (its folder installs it)
#   orv_fuzzer(NAME n [DEPS ...] SOURCES ...)       a libFuzzer target (ORV_FUZZ builds only)
#   orv_add_subfolders()                            every subfolder with a CMakeLists.txt
#
# Tests labelled "threaded" run again under ThreadSanitizer; "slow" marks the
# tests whose time is worth watching.

set(ORV_WARNINGS -Wall -Wextra)
if(ORV_WERROR)
  list(APPEND ORV_WARNINGS -Werror)
endif()
set(ORV_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus" CACHE PATH "third-party MIDI files for robustness tests")
# Tests never reach the developer's own session bus: those that need one start
# a private bus of their own (tests/support/foundation/PrivateSessionBus.h).
set(ORV_TEST_ENVIRONMENT
  "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "ORV_BINARY_DIR=${CMAKE_BINARY_DIR}"
  "ORV_CORPUS_DIR=${ORV_CORPUS_DIR}"
  "SDL_AUDIODRIVER=dummy"
  "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/orvanta-test-session-bus"
  "FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/resources/fonts/fonts.conf"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan-suppressions.txt")

function(_orv_common target)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORV_CORPUS_DIR="${ORV_CORPUS_DIR}")
endfunction()

function(orv_library)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT A_SOURCES)
    # A folder whose first sources have not arrived yet still gives its
    # dependents its include path and dependencies.
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  _orv_common(${A_NAME})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order.
function(orv_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()

function(orv_tests)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "DEPS;SOURCES;LABELS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  _orv_common(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${A_TIMEOUT}
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  # List-valued properties would be split into separate arguments by the
  # discovery script, so they are set after it, on the list it leaves behind.
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_properties.cmake)
  file(WRITE ${props}
    "if(DEFINED ${A_NAME}_TESTS)\n"
    "  set_tests_properties(\${${A_NAME}_TESTS} PROPERTIES\n"
    "    LABELS \"${labels}\"\n"
    "    ENVIRONMENT \"${ORV_TEST_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  if("threaded" IN_LIST A_LABELS)
    set_property(GLOBAL APPEND PROPERTY ORV_THREADED_TESTS ${A_NAME})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_ALL_TESTS ${A_NAME})
  set_property(GLOBAL APPEND PROPERTY ORV_TEST_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# A program of ours: one of the kinds below, with extra libraries to link.
function(_orv_program name sources deps)
  add_executable(${name} ${sources})
  _orv_common(${name})
  target_link_libraries(${name} PRIVATE ${deps})
endfunction()

function(orv_benchmark)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  _orv_program(${A_NAME} "${A_SOURCES}" "${A_DEPS};benchmark::benchmark")
  set_property(GLOBAL APPEND PROPERTY ORV_BENCHMARKS ${A_NAME})
endfunction()

function(orv_tool)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  _orv_program(${A_NAME} "${A_SOURCES}" "${A_DEPS}")
endfunction()

function(orv_program)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  _orv_program(${A_NAME} "${A_SOURCES}" "${A_DEPS}")
endfunction()

function(orv_fuzzer)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT ORV_FUZZ)
    return()
  endif()
  _orv_program(${A_NAME} "${A_SOURCES}" "${A_DEPS}")
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORV_FUZZERS ${A_NAME})
endfunction()

# Aggregate targets and the lists scripts/test reads, written once every folder has been seen.
function(orv_finish_targets)
  get_property(threaded GLOBAL PROPERTY ORV_THREADED_TESTS)
  get_property(benches GLOBAL PROPERTY ORV_BENCHMARKS)
  get_property(fuzzers GLOBAL PROPERTY ORV_FUZZERS)
  get_property(tests GLOBAL PROPERTY ORV_ALL_TESTS)
  get_property(test_dirs GLOBAL PROPERTY ORV_TEST_DIRECTORIES)
  add_custom_target(threaded_tests)
  if(threaded)
    add_dependencies(threaded_tests ${threaded})
  endif()
  set(bench_list "")
  foreach(b IN LISTS benches)
    string(APPEND bench_list "$<TARGET_FILE:${b}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${bench_list}")
  set(fuzz_list "")
  foreach(f IN LISTS fuzzers)
    string(APPEND fuzz_list "$<TARGET_FILE:${f}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${fuzz_list}")
  # Every test program with the folder ctest runs it in and "threaded" or
  # "unit", tab-separated, and the environment ctest gives it, one VAR=value
  # a line: scripts/test also runs each program whole, so that a test that
  # depends on what an earlier one left behind shows.
  set(test_list "")
  foreach(t d IN ZIP_LISTS tests test_dirs)
    set(kind unit)
    if(t IN_LIST threaded)
      set(kind threaded)
    endif()
    string(APPEND test_list "$<TARGET_FILE:${t}>\t${d}\t${kind}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests.txt CONTENT "${test_list}")
  string(REPLACE ";" "\n" test_env "${ORV_TEST_ENVIRONMENT}")
  file(WRITE ${CMAKE_BINARY_DIR}/test-environment.txt "${test_env}\n")
endfunction()
