# The editor's hot roads on an offscreen frame: full redraw, meter levels to the screen and the
# rebuild of the sections after an inventory change. The GUI harness and its fakes are compiled in
# directly so the program does not need the test libraries (or GoogleTest).
add_executable(bench_gui_redraw
  ${CMAKE_CURRENT_LIST_DIR}/GuiRedrawBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlInvent.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlParams.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlProfile.cpp)
target_include_directories(bench_gui_redraw PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_gui_redraw PRIVATE velmar_gui_core velmar_shared Qt6::Widgets Qt6::Test benchmark::benchmark)
