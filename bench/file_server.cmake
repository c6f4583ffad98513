if(KEX_BUILD_GUI)
  # The file server under load: many loopback senders at once and silent connections.
  add_executable(file_server_bench ${CMAKE_CURRENT_LIST_DIR}/file_server.cpp
    ${PROJECT_SOURCE_DIR}/collector/shell/net/tests/NetTestClient.cpp)
  target_link_libraries(file_server_bench PRIVATE kex_collector_net_wx kex_testsupport benchmark::benchmark)
  kex_use_wx(file_server_bench)
endif()
