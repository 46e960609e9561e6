# Run at build time after a test program is linked: lists its tests and writes a
# CTest file with one test per few suites, in the program's order, so that their
# tests share one process: starting a test program (loading the libraries it
# links, more so under the sanitizers) costs more than most suites' tests do.
# Each CTest test is named after the program and its place in it, and labelled
# with its suites (`ctest -L SuiteName` runs the one holding a suite).
#   -D TEST_EXE=<program> -D OUT=<file to write> -D WORKDIR=<folder to run in>
#   -D SUITES_PER_PROCESS=<suites of one CTest test>
execute_process(COMMAND ${CMAKE_COMMAND} -E env TESSALY_TEST=1 ${TEST_EXE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE rc
                TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} --gtest_list_tests failed: ${rc}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot (and may carry a
  # "# TypeParam" comment); test lines are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT SUITES_PER_PROCESS GREATER 0)
  set(SUITES_PER_PROCESS 1)
endif()
get_filename_component(program "${TEST_EXE}" NAME)
list(LENGTH suites count)
set(text "")
set(index 0)
set(first 0)
while(first LESS count)
  math(EXPR index "${index} + 1")
  math(EXPR last "${first} + ${SUITES_PER_PROCESS} - 1")
  if(last GREATER_EQUAL count)
    math(EXPR last "${count} - 1")
  endif()
  set(group "")
  foreach(i RANGE ${first} ${last})
    list(GET suites ${i} suite)
    list(APPEND group "${suite}")
  endforeach()
  list(TRANSFORM group APPEND ".*" OUTPUT_VARIABLE patterns)
  list(JOIN patterns ":" filter)
  if(index LESS 10)
    set(name "${program}.0${index}")
  else()
    set(name "${program}.${index}")
  endif()
  string(APPEND text
    "add_test([=[${name}]=] [=[${TEST_EXE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT TESSALY_TEST=1\n"
    "                     LABELS [=[${group}]=])\n")
  math(EXPR first "${last} + 1")
endwhile()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
