# The result-file name rule the agent and the collector share: any name the agent's
# dialogs take or its sender sends is one the collector's receiver stores.
kex_fuzz(result_name_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/result_name_fuzz.cpp
  LIBS kex_agent_app_core kex_docfont_run kex_collector_net_core)
