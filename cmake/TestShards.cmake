# How ctest runs a GoogleTest binary.
#
# Every test is registered twice, under two labels:
#   single  one ctest entry per test (gtest_discover_tests), each in a process
#           of its own: what `ctest -R <name>` picks when hunting one fault.
#   shard   VOREL_TEST_SHARDS entries that split the whole binary between
#           them (GoogleTest's own sharding: each test runs in exactly one
#           shard), so a full run starts a few processes instead of one per
#           test. A full run (scripts/test without a selection) is
#           `ctest -LE single`: the shards and every test added by hand.
#
# Why: a process of the sanitizer test binary takes about 2 s to start and
# exit before any test runs (relocations, registering every instrumented
# global, the leak scan at exit), and that cost grows with the binary. One
# process per test made the sanitizer run grow with the square of the code;
# a fixed number of shards keeps it linear.
#
# A test that must start in a fresh process re-executes itself (as the death
# tests and the tag table's first-use tests do); GoogleTest does not shard a
# re-executed death test.

# Sixteen keeps the startup cost small (16 processes) while the longest shard
# stays a small part of the run on 2 cores, and an 8-core machine still gets
# two shards per core to even out the load.
set(VOREL_TEST_SHARDS 16 CACHE STRING "ctest entries a full run of a test binary is split into")

include(GoogleTest)

# Registers TARGET's tests: one entry per test (label single) and the shards
# (label shard). Extra LABELS go on both.
function(vorel_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "single;${arg_LABELS}")
  math(EXPR last "${VOREL_TEST_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name "${target}:shard-${index}/${VOREL_TEST_SHARDS}")
    add_test(NAME "${name}" COMMAND ${target})
    set_tests_properties("${name}" PROPERTIES
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${VOREL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
      LABELS "shard;${arg_LABELS}")
  endforeach()
endfunction()
