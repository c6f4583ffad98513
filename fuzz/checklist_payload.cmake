# The "CHECK" drag data a drop target reads from whatever application offers it.
if(TARGET kex_collector_checklist_core)
  kex_fuzz(checklist_payload_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/checklist_payload_fuzz.cpp
    LIBS kex_collector_checklist_core)
endif()
