kex_fuzz(reg_import_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/reg_import_fuzz.cpp LIBS kex_platform)
