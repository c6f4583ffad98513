kex_fuzz(pe_version_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/pe_version_fuzz.cpp LIBS kex_platform)
