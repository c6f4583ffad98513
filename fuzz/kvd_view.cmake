# A per-PC file as the collector's per-PC view handles it after loading.
kex_fuzz(kvd_view_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/kvd_view_fuzz.cpp LIBS kex_collector_kvd_core kex_collector_data)
