add_executable(rst_view_bench ${CMAKE_CURRENT_LIST_DIR}/rst_view.cpp)
target_link_libraries(rst_view_bench PRIVATE kex_collector_rst_core benchmark::benchmark)
kex_fast_malloc(rst_view_bench)
