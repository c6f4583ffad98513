# The aggregation run over generated per-PC files of 300 rows each: 1,000 and 10,000
# PCs in one run of the benchmark.
if(TARGET kex_collector_data AND TARGET kex_kvdgen)
  add_executable(aggregate_bench ${CMAKE_CURRENT_LIST_DIR}/aggregate.cpp)
  target_link_libraries(aggregate_bench PRIVATE kex_collector_data kex_kvdgen benchmark::benchmark)
  add_dependencies(aggregate_bench kex_sample_keyfiles)
  target_compile_definitions(aggregate_bench PRIVATE KEX_SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample")
endif()
