# libFuzzer targets, one per untrusted surface (fuzz/*Fuzz.cpp), built in the
# ASan+UBSan tree when it is configured with clang and -DVOREL_FUZZ=ON (as
# scripts/test --sanitize and scripts/fuzz do, in build/sanitize): the
# targets link the same instrumented libraries the sanitizer tests run, so
# the server is compiled once for both. Other trees never read past the
# option (declared in cmake/BuildFlags.cmake). The targets are not part of
# the tree's default build: scripts/fuzz builds them (target vorel_fuzz).

if(VOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOREL_FUZZ needs clang (libFuzzer); this build uses ${CMAKE_CXX_COMPILER_ID}")
  endif()
  # Coverage for libFuzzer on the libraries the targets reach (not on the
  # test files, which no target runs). The sanitizer tests run the same
  # objects: the coverage hooks they call are the runtime's empty defaults.
  set(VOREL_FUZZ_COVERAGE_TARGETS vorel_server_archive vorel_bench vorel_fuzz_kit)
  set(VOREL_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)

  # What the targets share: the in-process driver and client, built over the
  # test kit's header-only packet builders and world stand-in (src/TestKit;
  # nothing from tests/).
  file(GLOB VOREL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  set(VOREL_FUZZ_TARGET_SOURCES ${VOREL_FUZZ_SOURCES})
  list(FILTER VOREL_FUZZ_TARGET_SOURCES INCLUDE REGEX "Fuzz\\.cpp$")
  list(FILTER VOREL_FUZZ_SOURCES EXCLUDE REGEX "(Fuzz|FuzzSeeds)\\.cpp$")
  add_library(vorel_fuzz_kit STATIC EXCLUDE_FROM_ALL ${VOREL_FUZZ_SOURCES})
  target_include_directories(vorel_fuzz_kit PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(vorel_fuzz_kit PUBLIC vorel_server)

  # The seed corpus, written by code from the tests' golden packets into
  # fuzz/seeds/<target> of the build folder; scripts/fuzz runs every target
  # over it.
  add_executable(vorel_fuzz_seeds EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/fuzz/FuzzSeeds.cpp)
  target_link_libraries(vorel_fuzz_seeds PRIVATE vorel_fuzz_kit)
  set_target_properties(vorel_fuzz_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(vorel_fuzz_seeds vorel_content)
  add_custom_target(vorel_fuzz_corpus
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/fuzz/seeds
    COMMAND vorel_fuzz_seeds ${CMAKE_BINARY_DIR}/fuzz/seeds
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Writing the fuzz seed corpus")

  add_custom_target(vorel_fuzz)
  add_dependencies(vorel_fuzz vorel_fuzz_corpus)
  foreach(source IN LISTS VOREL_FUZZ_TARGET_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE vorel_fuzz_kit)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # Beside Content/ and the Zenth stand-in, where the server looks for them.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    add_dependencies(${name} vorel_content)
    add_dependencies(vorel_fuzz ${name})
  endforeach()

  # The back end's answers reach the load test's real clients, in the
  # benchmark library.
  foreach(name HttpAnswerFuzz XmppAnswerFuzz)
    target_link_libraries(${name} PRIVATE vorel_bench)
  endforeach()
  foreach(target IN LISTS VOREL_FUZZ_COVERAGE_TARGETS)
    target_compile_options(${target} PRIVATE ${VOREL_FUZZ_COVERAGE})
  endforeach()

  function(vorel_fuzz_needs_zenth_native)
    if(TARGET vorel_zenth_native)
      add_dependencies(vorel_fuzz vorel_zenth_native)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_fuzz_needs_zenth_native)
endif()
