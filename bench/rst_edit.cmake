add_executable(rst_edit_bench ${CMAKE_CURRENT_LIST_DIR}/rst_edit.cpp)
target_link_libraries(rst_edit_bench PRIVATE kex_collector_rst_core benchmark::benchmark)
kex_fast_malloc(rst_edit_bench)
