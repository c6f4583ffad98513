# The holding folders' names: every copy placed there keeps its own name (the newest
# the plain one) with its extension, and nothing there is overwritten or followed.
kex_fuzz(holding_names_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/holding_names_fuzz.cpp LIBS kex_collector_data)
