add_executable(pe_version_bench ${CMAKE_CURRENT_LIST_DIR}/pe_version_bench.cpp)
target_link_libraries(pe_version_bench PRIVATE kex_platform kex_pewriter benchmark::benchmark)
