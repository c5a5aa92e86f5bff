# The benchmark front end's process-level tests run the real executable, which
# sits beside the test binary; build it whenever the tests are built.
function(vorel_tests_need_benchmark_executable)
  if(TARGET vorel_tests AND TARGET vorel-benchmark)
    add_dependencies(vorel_tests vorel-benchmark)
  endif()
endfunction()
cmake_language(DEFER CALL vorel_tests_need_benchmark_executable)
