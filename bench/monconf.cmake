# The monitor profile editor's channel menu on a main unit with 2048 crosspoints per side in 58
# interfaces. The fakes are compiled in directly.
add_executable(bench_monconf
  ${CMAKE_CURRENT_LIST_DIR}/MonConfBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlParams.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlInvent.cpp)
target_include_directories(bench_monconf PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_monconf PRIVATE velmar_ui velmar_profile velmar_shared Qt6::Widgets benchmark::benchmark)
