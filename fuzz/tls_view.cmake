# An aggregate file as the collector's aggregate view handles it, and the result made
# from it with its reports.
kex_fuzz(tls_view_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tls_view_fuzz.cpp
  LIBS kex_collector_tls_core kex_collector_rst_core kex_collector_reports_core kex_collector_data)
