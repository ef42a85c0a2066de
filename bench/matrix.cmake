# The detail matrix at its largest: one screenful of scrolling of a 2048 x 2048 pair at 256
# cells, drawn into the frame's backing image. The GUI harness and its fakes are compiled in
# directly.
add_executable(bench_matrix
  ${CMAKE_CURRENT_LIST_DIR}/MatrixBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlInvent.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlParams.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlProfile.cpp)
target_include_directories(bench_matrix PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_matrix PRIVATE velmar_gui_core velmar_shared Qt6::Widgets Qt6::Test benchmark::benchmark)
