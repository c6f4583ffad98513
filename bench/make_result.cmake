# "결과작성" of the aggregate view: the program list, the installation index and the
# result tables made from every program of a generated aggregate.
if(TARGET kex_collector_tls_core)
  add_executable(make_result_bench ${CMAKE_CURRENT_LIST_DIR}/make_result.cpp)
  target_link_libraries(make_result_bench PRIVATE kex_collector_tls_core benchmark::benchmark)
  kex_fast_malloc(make_result_bench)
endif()
