# The collector's data-file classes (per-PC, aggregate, result and key files) read
# from files, and the aggregation over what they load.
kex_fuzz(collector_files_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/collector_files_fuzz.cpp LIBS kex_collector_data)
