# The detail matrix at its largest: one screenful of scrolling of a 2048 x 2048 pair at 256
# cells, drawn into the frame's backing image.
add_executable(bench_matrix ${CMAKE_CURRENT_LIST_DIR}/MatrixBench.cpp)
target_include_directories(bench_matrix PRIVATE ${PROJECT_SOURCE_DIR})
# The fakes come from the test support library, whose unit rows are the family's own table.
target_link_libraries(bench_matrix PRIVATE velmar_gui_core velmar_testsupport velmar_shared Qt6::Widgets Qt6::Test
                                           benchmark::benchmark)
