# Loading a large profile file: sets of 2048 channels with a parameter line per element.
add_executable(bench_profile_load ${CMAKE_CURRENT_LIST_DIR}/ProfileLoadBench.cpp)
target_link_libraries(bench_profile_load PRIVATE velmar_profile velmar_testsupport benchmark::benchmark)
