# The editor's hot roads on an offscreen frame: full redraw, meter levels to the screen and the
# rebuild of the sections after an inventory change. The GUI harness and its fakes come from the
# test support library, whose fake units take their rows from the unit tables.
add_executable(bench_gui_redraw ${CMAKE_CURRENT_LIST_DIR}/GuiRedrawBench.cpp)
target_include_directories(bench_gui_redraw PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_gui_redraw PRIVATE velmar_gui_core velmar_testsupport velmar_shared Qt6::Widgets Qt6::Test
                                               benchmark::benchmark)
