# A result file as the collector's result view, reports and exports handle it.
kex_fuzz(rst_view_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rst_view_fuzz.cpp
  LIBS kex_collector_rst_core kex_collector_rst_corp_core kex_collector_reports_core kex_collector_lists
       kex_collector_data)
