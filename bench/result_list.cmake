add_executable(result_list_bench ${CMAKE_CURRENT_LIST_DIR}/result_list.cpp)
target_link_libraries(result_list_bench PRIVATE kex_inventory benchmark::benchmark)
