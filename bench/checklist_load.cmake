# Loading a generated check list of 100,000 rows with the collector's class, beside the
# codec alone loading the same file.
if(TARGET kex_collector_data)
  add_executable(checklist_load_bench ${CMAKE_CURRENT_LIST_DIR}/checklist_load.cpp)
  target_link_libraries(checklist_load_bench PRIVATE kex_collector_data benchmark::benchmark)
endif()
