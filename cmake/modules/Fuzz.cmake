# libFuzzer targets, one per untrusted surface (fuzz/*Fuzz.cpp). A separate
# build: clang with -DVOREL_FUZZ=ON, made by scripts/fuzz in build/fuzz. The
# normal builds never read past the option.
option(VOREL_FUZZ "Build the libFuzzer targets (clang only; instruments every target)" OFF)

if(VOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOREL_FUZZ needs clang (libFuzzer); this build uses ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # -O1, the level libFuzzer's own guide builds at, in place of the build
  # type's -O2: the server library is most of this tree's compile time and
  # -O2 spent most of it optimising code that the sanitizers then slow down
  # anyway. The checks and the coverage are the same at either level.
  set(VOREL_FUZZ_OPTIMISATION "-O1" CACHE STRING "Optimisation of the fuzz tree (empty: the build type's)")
  if(VOREL_FUZZ_OPTIMISATION)
    foreach(lang C CXX)
      foreach(config DEBUG RELWITHDEBINFO RELEASE MINSIZEREL)
        string(REGEX REPLACE "(^| )-O[0-9sgz]?( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
        string(APPEND CMAKE_${lang}_FLAGS_${config} " ${VOREL_FUZZ_OPTIMISATION}")
      endforeach()
    endforeach()
  endif()
  # Every target of this tree gets coverage and the sanitizers, so that what the
  # surfaces call into is instrumented too. The flags variables are read when the
  # directory is generated, so appending here reaches targets defined before.
  set(VOREL_FUZZ_SANITIZERS "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
  # Third-party headers with known harmless reports (the file says which).
  # Named relative to the build folder, where the compiler runs: an absolute
  # path differs in every clone, and ccache then never hits across clones.
  # ccache does not read the list, so its hash goes into the flags: an edited
  # list rebuilds what it instruments (and re-configures, to see the edit).
  set(VOREL_FUZZ_IGNORELIST ${CMAKE_SOURCE_DIR}/fuzz/ubsan-ignorelist.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VOREL_FUZZ_IGNORELIST})
  file(MD5 ${VOREL_FUZZ_IGNORELIST} VOREL_FUZZ_IGNORELIST_HASH)
  file(RELATIVE_PATH VOREL_FUZZ_IGNORELIST ${CMAKE_BINARY_DIR} ${VOREL_FUZZ_IGNORELIST})
  string(APPEND VOREL_FUZZ_SANITIZERS
    " -fsanitize-ignorelist=${VOREL_FUZZ_IGNORELIST} -DVOREL_FUZZ_IGNORELIST_HASH=${VOREL_FUZZ_IGNORELIST_HASH}")
  string(APPEND CMAKE_C_FLAGS " -fsanitize=fuzzer-no-link ${VOREL_FUZZ_SANITIZERS}")
  string(APPEND CMAKE_CXX_FLAGS " -fsanitize=fuzzer-no-link ${VOREL_FUZZ_SANITIZERS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")

  # What the targets share: the in-process driver and client, built over the
  # test kit's header-only packet builders and world stand-in.
  file(GLOB VOREL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  set(VOREL_FUZZ_TARGET_SOURCES ${VOREL_FUZZ_SOURCES})
  list(FILTER VOREL_FUZZ_TARGET_SOURCES INCLUDE REGEX "Fuzz\\.cpp$")
  list(FILTER VOREL_FUZZ_SOURCES EXCLUDE REGEX "(Fuzz|FuzzSeeds)\\.cpp$")
  add_library(vorel_fuzz_kit STATIC ${VOREL_FUZZ_SOURCES})
  target_include_directories(vorel_fuzz_kit PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(vorel_fuzz_kit PUBLIC vorel_server)

  # The seed corpus, written by code from the tests' golden packets into
  # build/fuzz/seeds/<target>; scripts/fuzz runs every target over it.
  add_executable(vorel_fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/FuzzSeeds.cpp)
  target_link_libraries(vorel_fuzz_seeds PRIVATE vorel_fuzz_kit)
  set_target_properties(vorel_fuzz_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(vorel_fuzz_seeds vorel_content)
  add_custom_target(vorel_fuzz_corpus
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/seeds
    COMMAND vorel_fuzz_seeds ${CMAKE_BINARY_DIR}/seeds
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Writing the fuzz seed corpus")

  add_custom_target(vorel_fuzz ALL)
  add_dependencies(vorel_fuzz vorel_fuzz_corpus)
  foreach(source IN LISTS VOREL_FUZZ_TARGET_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE vorel_fuzz_kit)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # Beside Content/ and the Zenth stand-in, where the server looks for them.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    add_dependencies(${name} vorel_content)
    add_dependencies(vorel_fuzz ${name})
  endforeach()

  # The back end's answers reach the load test's clients. This tree builds
  # the back end's load test alone (its HTTP and XMPP clients, the ramp, the
  # statistics reader, the account preparation and the report pieces they
  # write into) as a library of the benchmark's sources, not the whole
  # benchmark library: the match benchmark and the network probes were 25 s
  # of this tree's 575 s of compile work, for nothing. The g++ trees keep one
  # benchmark library, where a second one cost them 4 s of work in batches.
  set(VOREL_FUZZ_BACKEND_SOURCES
    Probes/BenchAccounts.cpp Probes/HttpBench.cpp Probes/HttpClient.cpp Probes/HttpUrl.cpp
    Probes/LatencyHistogram.cpp Probes/Outcome.cpp Probes/ProbeJson.cpp Probes/Ramp.cpp
    Probes/RequestOperation.cpp Probes/ServerStats.cpp Probes/XmppBench.cpp Probes/XmppClient.cpp
    Probes/XmppWebSocket.cpp Probes/XmppWorkers.cpp RecordText.cpp Report.cpp Samples.cpp)
  list(TRANSFORM VOREL_FUZZ_BACKEND_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/Benchmark/)
  add_library(vorel_fuzz_backend STATIC ${VOREL_FUZZ_BACKEND_SOURCES})
  target_link_libraries(vorel_fuzz_backend PUBLIC vorel_server)
  foreach(name HttpAnswerFuzz XmppAnswerFuzz)
    target_link_libraries(${name} PRIVATE vorel_fuzz_backend)
  endforeach()

  function(vorel_fuzz_needs_zenth_native)
    if(TARGET vorel_zenth_native)
      add_dependencies(vorel_fuzz vorel_zenth_native)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_fuzz_needs_zenth_native)
endif()
