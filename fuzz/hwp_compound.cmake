# A whole HWP document: compound file, streams, records.
kex_fuzz(hwp_compound SOURCES ${CMAKE_CURRENT_LIST_DIR}/hwp_compound.cpp LIBS kex_docfonts)
