add_executable(file_search_bench ${CMAKE_CURRENT_LIST_DIR}/file_search.cpp)
target_link_libraries(file_search_bench PRIVATE kex_agent_app_core benchmark::benchmark)
