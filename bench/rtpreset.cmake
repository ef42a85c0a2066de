# The routing-preset editor's source-set table on a unit with 2048 sources and 2048
# destinations: the cell menu and the refresh of all 256 rows. The fakes come from the test
# support library.
add_executable(bench_rtpreset ${CMAKE_CURRENT_LIST_DIR}/RtPreBench.cpp)
target_include_directories(bench_rtpreset PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_rtpreset PRIVATE velmar_ui velmar_testsupport velmar_shared Qt6::Widgets benchmark::benchmark)
