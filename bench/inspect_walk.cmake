add_executable(inspect_walk_bench ${CMAKE_CURRENT_LIST_DIR}/inspect_walk.cpp)
target_link_libraries(inspect_walk_bench PRIVATE kex_inventory kex_pewriter benchmark::benchmark)
