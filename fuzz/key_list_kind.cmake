# The check list and the font list as both programs take them from the key-file
# server: one verdict on every file.
kex_fuzz(key_list_kind_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_list_kind_fuzz.cpp
  LIBS kex_collector_update_core kex_agent_app_core)
