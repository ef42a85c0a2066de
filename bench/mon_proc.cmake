# The monitor processing on a fake main unit: one level change, and every monitor rewritten.
add_executable(bench_mon_proc ${CMAKE_CURRENT_LIST_DIR}/MonProcBench.cpp)
target_link_libraries(bench_mon_proc PRIVATE velmar_profile velmar_testsupport benchmark::benchmark)
