# The reader of dropped "KVD" and "CHECK" payloads and the rows a drop adds.
kex_fuzz(drag_payload_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/drag_payload_fuzz.cpp LIBS kex_collector_kvd_core)
