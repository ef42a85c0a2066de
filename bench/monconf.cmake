# The monitor profile editor's channel menu on a main unit with 2048 crosspoints per side in 58
# interfaces, its rows from the network family's table (the test support library).
add_executable(bench_monconf ${CMAKE_CURRENT_LIST_DIR}/MonConfBench.cpp)
target_include_directories(bench_monconf PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_monconf PRIVATE velmar_ui velmar_profile velmar_testsupport velmar_shared Qt6::Widgets
  benchmark::benchmark)
