# The per-PC and per-program usage reports over a generated result document: 2,000
# PCs with 200,000 installations and ten times that.
if(TARGET kex_collector_reports_core)
  add_executable(usage_report_bench ${CMAKE_CURRENT_LIST_DIR}/usage_report.cpp)
  target_link_libraries(usage_report_bench PRIVATE kex_collector_reports_core benchmark::benchmark)
  kex_fast_malloc(usage_report_bench)
endif()
# How long the report browser takes to show the per-PC report of 10,000 PCs (needs a
# display: run under xvfb-run).
if(TARGET kex_collector_reports_wx)
  add_executable(report_browser_load ${CMAKE_CURRENT_LIST_DIR}/report_browser_load.cpp)
  target_link_libraries(report_browser_load PRIVATE kex_collector_reports_wx)
  kex_use_wx(report_browser_load)
endif()
