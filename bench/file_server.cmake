if(KEX_BUILD_GUI)
  # The file server under load: many loopback senders at once, silent and trickling
  # connections.
  add_executable(file_server_bench ${CMAKE_CURRENT_LIST_DIR}/file_server.cpp
    ${PROJECT_SOURCE_DIR}/collector/shell/net/tests/NetTestClient.cpp)
  target_link_libraries(file_server_bench PRIVATE kex_collector_net_wx kex_testsupport benchmark::benchmark)
  kex_use_wx(file_server_bench)
  # A slow disk for the benchmark: LD_PRELOAD=<this library> delays every fsync.
  add_library(kex_fsync_delay SHARED ${CMAKE_CURRENT_LIST_DIR}/fsync_delay_shim.c)
  target_link_libraries(kex_fsync_delay PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(file_server_bench kex_fsync_delay)
endif()
