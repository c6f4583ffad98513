# The check-list window's engine at scale: the auto-complete matcher over 100,000 words
# and the check-list search over 100,000 check-list rows.
if(TARGET kex_collector_checklist_core)
  add_executable(checklist_search_bench ${CMAKE_CURRENT_LIST_DIR}/checklist_search.cpp)
  target_link_libraries(checklist_search_bench PRIVATE kex_collector_checklist_core benchmark::benchmark)
  kex_fast_malloc(checklist_search_bench)
endif()
