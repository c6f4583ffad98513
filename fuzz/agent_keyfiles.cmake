# The agent's key-file lists and the per-PC result file it reads back, from files.
kex_fuzz(agent_keyfiles_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/agent_keyfiles_fuzz.cpp LIBS kex_inventory)
