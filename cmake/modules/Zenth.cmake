# Zenth packet compression: the native-library stand-in and the trainer.

set(VOREL_ZENTH_CODEC_SOURCES
  ${CMAKE_SOURCE_DIR}/src/Core/HugePageBlockPool.cpp
  ${CMAKE_SOURCE_DIR}/src/Net/Packets/Zenth/ZenthNetwork1Model.cpp
  ${CMAKE_SOURCE_DIR}/src/Net/Packets/Zenth/ZenthNetwork1Decoder.cpp
  ${CMAKE_SOURCE_DIR}/src/Net/Packets/Zenth/ZenthNetwork1Encoder.cpp)

# The platform's native Zenth library does not exist for this machine; this
# stand-in carries its entry points and sits beside the executable under the
# name the program looks for. Only the seven C entry points are exported.
add_library(vorel_zenth_native SHARED
  ${VOREL_ZENTH_CODEC_SOURCES}
  ${CMAKE_SOURCE_DIR}/native/zenth/ZenthCompactState.cpp
  ${CMAKE_SOURCE_DIR}/native/zenth/ZenthNativeExports.cpp)
set_target_properties(vorel_zenth_native PROPERTIES
  PREFIX "lib"
  OUTPUT_NAME "qv2netlinuxarm64"
  SUFFIX ".so.9"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(vorel_zenth_native PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/native/zenth)
target_link_libraries(vorel_zenth_native PRIVATE fmt::fmt)
target_link_options(vorel_zenth_native PRIVATE -Wl,--exclude-libs,ALL
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/native/zenth/exports.map)
set_property(TARGET vorel_zenth_native APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/native/zenth/exports.map)
add_dependencies(vorel-benchmark vorel_zenth_native)

# Training: the synthetic packet generator, the stepped benchmark match, the
# capture file format and the model trainer, shared by the zenth-train tool,
# the tests and the benchmarks.
add_library(vorel_zenth_training STATIC
  ${CMAKE_SOURCE_DIR}/native/zenth/ZenthCompactState.cpp
  ${CMAKE_SOURCE_DIR}/tools/zenth-train/PacketCapture.cpp
  ${CMAKE_SOURCE_DIR}/tools/zenth-train/SteppedMatch.cpp
  ${CMAKE_SOURCE_DIR}/tools/zenth-train/SyntheticPackets.cpp
  ${CMAKE_SOURCE_DIR}/tools/zenth-train/ZenthTrainer.cpp)
target_include_directories(vorel_zenth_training PUBLIC ${CMAKE_SOURCE_DIR}/tools/zenth-train ${CMAKE_SOURCE_DIR}/native/zenth)
target_link_libraries(vorel_zenth_training PUBLIC vorel_bench vorel_server)

add_executable(zenth-train ${CMAKE_SOURCE_DIR}/tools/zenth-train/Main.cpp)
target_link_libraries(zenth-train PRIVATE vorel_zenth_training)

# The tests and the coder's micro-benchmark check the shipped models on a
# capture of a match that training left out (retrain.sh writes it with the
# models); it sits beside their binaries, where they look.
if(VOREL_BUILD_TESTS OR VOREL_BUILD_BENCH)
  configure_file(${CMAKE_SOURCE_DIR}/tests/fixtures/zenth/HeldOutMatch.zpk
    ${CMAKE_BINARY_DIR}/TestFixtures/zenth/HeldOutMatch.zpk COPYONLY)
endif()

# The test and benchmark targets are defined after this fragment is read.
function(vorel_zenth_attach_to_tests)
  if(TARGET vorel_tests)
    add_dependencies(vorel_tests vorel_zenth_native)
    target_link_libraries(vorel_tests PRIVATE vorel_zenth_training)
  endif()
  # The threaded tests join worlds over loopback, whose packets the native
  # coder compresses, as in the main test binary.
  if(TARGET vorel_tsan_tests)
    add_dependencies(vorel_tsan_tests vorel_zenth_native)
  endif()
  if(TARGET vorel_microbench)
    add_dependencies(vorel_microbench vorel_zenth_native)
    target_link_libraries(vorel_microbench PRIVATE vorel_zenth_training)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_zenth_attach_to_tests)
