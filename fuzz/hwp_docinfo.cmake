# HWP record walk over raw bytes (DocInfo and section parsing, face collection).
kex_fuzz(hwp_docinfo SOURCES ${CMAKE_CURRENT_LIST_DIR}/hwp_docinfo.cpp LIBS kex_docfonts)
