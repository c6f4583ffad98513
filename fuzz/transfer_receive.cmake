# The file server's receiver: what a peer sends before and as a result file.
kex_fuzz(transfer_receive_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/transfer_receive_fuzz.cpp
  LIBS kex_collector_net_core)
