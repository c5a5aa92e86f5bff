# How the code is compiled and linked: warnings, debug information,
# sanitizers, the linker and compile-time reports. Included once, before any
# target is defined, so every target gets the same flags.

# Bit-exact floating point on every machine: no contraction into FMA, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off)

# g++ collects the garbage of its own heap once the heap passes 128 MiB (its
# default on any machine of 1 GiB or more) and again each time it doubles;
# on this code's batches those collections cost more than they save. From
# 512 MiB on, and at five times the heap left after a collection, the batches
# compile in 7-9% less time (one core each, side by side, six server and test
# batches at -O2 and -Og: 89 -> 81 s) for a fifth more memory at the peak
# (the largest batch 1.0 -> 1.2 GB).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=524288)
endif()

# Debug information costs about a third of a file's compile time and is only
# useful where someone reads it. "full" (-g) for a developer's debug tree,
# "line" (-g1: function names and line tables, enough for a backtrace),
# "none" for trees that only build and run the tests (CI's), or empty for
# what the build type gives (-g for Debug and RelWithDebInfo, none for Release).
set(VOREL_DEBUG_INFO "" CACHE STRING "Debug information: full, line, none, or empty for the build type's own")
set_property(CACHE VOREL_DEBUG_INFO PROPERTY STRINGS "" full line none)
if(NOT VOREL_DEBUG_INFO MATCHES "^(full|line|none|)$")
  message(FATAL_ERROR "VOREL_DEBUG_INFO must be full, line, none or empty, not '${VOREL_DEBUG_INFO}'")
endif()
if(VOREL_DEBUG_INFO)
  foreach(lang C CXX)
    foreach(config DEBUG RELWITHDEBINFO RELEASE MINSIZEREL)
      # The build types' own -g goes; the level chosen above takes its place.
      string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
  if(VOREL_DEBUG_INFO STREQUAL "full")
    add_compile_options(-g)
  elseif(VOREL_DEBUG_INFO STREQUAL "line")
    add_compile_options(-g1)
  endif()
endif()

# Checks of what only a bug can break (Core/Check.h): a tree that builds the
# tests stops at a failed one; a tree without tests (the release build the
# benchmark runs from) goes on, and the code handles the failure itself.
option(VOREL_CHECKS "Stop at a failed check of what only a bug can break" ${VOREL_BUILD_TESTS})
if(VOREL_CHECKS)
  add_compile_definitions(VOREL_CHECKS=1)
endif()

# OFF, "address" (AddressSanitizer with UndefinedBehaviorSanitizer; ON means
# the same) or "thread" (ThreadSanitizer, which builds only the threaded
# tests).
#
# CI's ASan+UBSan tree builds with clang 16 (scripts/test): on this code it
# compiles the instrumented -O0 test files in 0.42 of g++'s time and the
# server's batches at -O1 in 0.75 of g++'s time at -O0, and the one tree then
# also carries the fuzz targets (cmake/modules/Fuzz.cmake), which need clang's
# coverage. Under clang all but the test files build at -O1, the level ASan's
# own documentation advises and the one the fuzz targets ran at in a tree of
# their own (below). Under g++ everything builds at -O0 but for a few folders:
# there -O1 took half as long again to compile as -O0, more than the faster
# test run won back, and g++ 12 gives false -Wstringop-overflow warnings on
# instrumented -O1 code. TSan runs few tests, where -O1 keeps its much larger
# slowdown in check.
set(VOREL_SANITIZE "OFF" CACHE STRING "Sanitizer build: OFF, address (ASan+UBSan, also ON) or thread (TSan)")
set_property(CACHE VOREL_SANITIZE PROPERTY STRINGS OFF address thread)
string(TOLOWER "${VOREL_SANITIZE}" VOREL_SANITIZER)
option(VOREL_FUZZ "Build the libFuzzer targets beside the ASan+UBSan tests (clang only)" OFF)
if(VOREL_FUZZ AND VOREL_SANITIZER MATCHES "^(off|false|no|0|)$")
  # The fuzz targets are an ASan+UBSan tree's: they link its libraries.
  set(VOREL_SANITIZER address)
endif()
if(VOREL_SANITIZER MATCHES "^(on|true|yes|1|address)$")
  set(VOREL_SANITIZER address)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The code asks "am I under ASan?" through the macro g++ defines; clang
    # answers only through __has_feature, so it is given the same macro.
    add_compile_definitions(__SANITIZE_ADDRESS__=1)
    # clang's UBSan also checks pointer arithmetic and so reports harmless
    # third-party code (the list says which). Named relative to the build
    # folder and hashed into the flags: ccache neither reads the list nor
    # would hit across clones on an absolute path.
    set(VOREL_UBSAN_IGNORELIST ${CMAKE_SOURCE_DIR}/fuzz/ubsan-ignorelist.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VOREL_UBSAN_IGNORELIST})
    file(MD5 ${VOREL_UBSAN_IGNORELIST} VOREL_UBSAN_IGNORELIST_HASH)
    file(RELATIVE_PATH VOREL_UBSAN_IGNORELIST ${CMAKE_BINARY_DIR} ${VOREL_UBSAN_IGNORELIST})
    add_compile_options(-fsanitize-ignorelist=${VOREL_UBSAN_IGNORELIST}
                        -DVOREL_UBSAN_IGNORELIST_HASH=${VOREL_UBSAN_IGNORELIST_HASH})
    add_compile_options(-O1)
    set(VOREL_SANITIZE_TESTS_AT_O0 ON)
  else()
    add_compile_options(-O0)
    # The packet coder's model build, its coding loops and the synthetic
    # packet generator are where the slowest tests spent their time at -O0
    # (8-12 s each). These few folders build at -O1, which ASan and UBSan
    # check just as fully; the rest stays at -O0 for the compile time. Paths
    # are relative to the source root.
    set(VOREL_SANITIZE_O1_FOLDERS src/Net/Packets/Zenth native/zenth tools/zenth-train)
  endif()
  # Executables link without PIE: every UBSan check site holds pointers to
  # its source location and type, so the position-independent test binary
  # carried 3.8 million relocations that the loader applied at every start
  # (about 1 s of the 2.5 s a start of the 300 MB binary took, and the tests
  # start it, and the program, many times). Fixed addresses change nothing
  # the sanitizers check.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(VOREL_SANITIZER STREQUAL "thread")
  add_compile_options(-O1 -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_definitions(__SANITIZE_THREAD__=1)
  endif()
elseif(VOREL_SANITIZER MATCHES "^(off|false|no|0|)$")
  set(VOREL_SANITIZER "")
else()
  message(FATAL_ERROR "VOREL_SANITIZE must be OFF, address or thread, not '${VOREL_SANITIZE}'")
endif()

# Under clang's ASan+UBSan everything builds at -O1 but the test files: the
# libraries the tests and the fuzz targets run, and the fuzz targets, whose
# harnesses inline much of the world test kit. At -O0 the fuzz targets ran at
# half (the player commands, the HTTP answers) to a tenth (the XMPP answers,
# whose client is Asio coroutines) of their inputs a second. The test files
# stay at -O0: their large TEST bodies run once.
function(vorel_sanitized_test_files_at_O0)
  if(VOREL_SANITIZE_TESTS_AT_O0 AND TARGET vorel_tests)
    target_compile_options(vorel_tests PRIVATE -O0)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_sanitized_test_files_at_O0)

# Sources under VOREL_SANITIZE_O1_FOLDERS get -O1 (after the -O0 above, so
# it wins); the unity batches keep them apart from files built otherwise.
function(vorel_optimise_sanitized_folders)
  if(NOT VOREL_SANITIZE_O1_FOLDERS)
    return()
  endif()
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      file(RELATIVE_PATH from_root "${CMAKE_SOURCE_DIR}" "${path}")
      foreach(folder IN LISTS VOREL_SANITIZE_O1_FOLDERS)
        if(from_root MATCHES "^${folder}/[^/]+\\.cpp$")
          set_source_files_properties("${path}" PROPERTIES COMPILE_OPTIONS -O1)
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
# Runs once every target is defined, before the unity batches are made.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_optimise_sanitized_folders)

# The test files themselves (vorel_tests' own sources; not the server,
# benchmark and test-kit libraries they run) build at -Og in an optimised
# tree. Their TEST bodies are large straight-line functions on which g++ -O2
# spends three quarters of a batch's time, for code that runs once: the
# slowest test batches took 28-34% less time at -O1 (66 -> 48 s, 44 -> 29 s),
# and a quarter less again at -Og (one core each, side by side: 27-32 -> 20-21 s,
# 31-33 -> 24 s, 21 -> 16 s), which still inlines the small helpers the
# tests' loops call. What the tests check is the -O2 code of the libraries.
# Empty keeps the build type's level for them too.
set(VOREL_TEST_CODE_OPTIMISATION "-Og" CACHE STRING "Optimisation of the test files in an optimised tree (empty: the build type's)")
function(vorel_optimise_test_code)
  if(TARGET vorel_tests AND VOREL_TEST_CODE_OPTIMISATION AND NOT VOREL_SANITIZER
     AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(vorel_tests PRIVATE ${VOREL_TEST_CODE_OPTIMISATION})
    # g++ 12 at -Og warns that every default-constructed std::stop_source
    # "may be used uninitialized" (its constructor passes itself by reference
    # to a member it never reads); at -O0, as in the sanitizer trees, the
    # warning is not given at all.
    if(VOREL_TEST_CODE_OPTIMISATION STREQUAL "-Og" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(vorel_tests PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_optimise_test_code)

# mold links the test binary several times faster than GNU ld; without it the
# compiler's default linker does the job.
option(VOREL_USE_MOLD "Link with mold when it is installed" ON)
if(VOREL_USE_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" VOREL_HAVE_MOLD)
  if(VOREL_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# Where the compile time goes, for a developer who asks: g++ prints a
# per-phase report for every file on its error stream (scripts/build-times
# summarises any tree's ninja log without this).
option(VOREL_TIME_REPORT "Print g++'s -ftime-report for every compiled file" OFF)
if(VOREL_TIME_REPORT)
  add_compile_options(-ftime-report)
endif()
