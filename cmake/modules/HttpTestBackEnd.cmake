# The HTTP load test's tests start a small back end of their own (python3,
# standard library only); it sits beside the test binary, where they look.
if(VOREL_BUILD_TESTS)
  configure_file(${CMAKE_SOURCE_DIR}/tests/Benchmark/Probes/HttpTestBackEnd.py
    ${CMAKE_BINARY_DIR}/TestBackEnd/HttpTestBackEnd.py COPYONLY)
endif()
