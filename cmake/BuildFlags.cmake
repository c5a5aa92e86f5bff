# How the code is compiled and linked: warnings, debug information,
# sanitizers, the linker and compile-time reports. Included once, before any
# target is defined, so every target gets the same flags.

# Bit-exact floating point on every machine: no contraction into FMA, no fast-math.
add_compile_options(-Wall -Wextra -ffp-contract=off)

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

# OFF, "address" (AddressSanitizer with UndefinedBehaviorSanitizer; ON means
# the same) or "thread" (ThreadSanitizer, which builds only the threaded
# tests). ASan and UBSan build at -O0: measured on a test file, -O1 took half
# as long again to compile as -O0 (the instrumented code is what the
# optimiser chews on), more than the faster test run wins back, and g++ 12
# gives false -Wstringop-overflow warnings on instrumented -O1 code. TSan runs
# few tests, where -O1 keeps its much larger slowdown in check.
set(VOREL_SANITIZE "OFF" CACHE STRING "Sanitizer build: OFF, address (ASan+UBSan, also ON) or thread (TSan)")
set_property(CACHE VOREL_SANITIZE PROPERTY STRINGS OFF address thread)
string(TOLOWER "${VOREL_SANITIZE}" VOREL_SANITIZER)
if(VOREL_SANITIZER MATCHES "^(on|true|yes|1|address)$")
  set(VOREL_SANITIZER address)
  add_compile_options(-O0 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VOREL_SANITIZER STREQUAL "thread")
  add_compile_options(-O1 -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VOREL_SANITIZER MATCHES "^(off|false|no|0|)$")
  set(VOREL_SANITIZER "")
else()
  message(FATAL_ERROR "VOREL_SANITIZE must be OFF, address or thread, not '${VOREL_SANITIZE}'")
endif()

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
