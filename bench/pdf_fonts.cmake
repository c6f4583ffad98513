# PDF font listing: the document reader against poppler's pdffonts on one generated
# 50 MB PDF with a few hundred font objects, with peak memory of both.
add_executable(bench_pdf_fonts ${CMAKE_CURRENT_LIST_DIR}/pdf_fonts.cpp)
target_compile_options(bench_pdf_fonts PRIVATE ${KEX_WARNINGS})
target_link_libraries(bench_pdf_fonts PRIVATE kex_docfonts benchmark::benchmark)
set_target_properties(bench_pdf_fonts PROPERTIES OUTPUT_NAME pdf_fonts)
