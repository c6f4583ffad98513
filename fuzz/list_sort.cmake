# The key sort of the collector's lists against a plain stable sort with the row
# comparators, on any UTF-16 text.
kex_fuzz(list_sort_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_sort_fuzz.cpp LIBS kex_collector_lists)
