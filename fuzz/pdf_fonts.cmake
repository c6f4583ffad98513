# PDF font names. Small inputs are also checked against the literal model of the
# reader's machines kept with the tests.
kex_fuzz(pdf_fonts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdf_fonts.cpp ${PROJECT_SOURCE_DIR}/agent/docfonts/tests/PdfReference.cpp
  LIBS kex_docfonts)
target_include_directories(pdf_fonts PRIVATE ${PROJECT_SOURCE_DIR}/agent/docfonts/tests)
