# UTF-8 <-> UTF-16 conversion of the shared text helpers, per kilobyte of text.
add_executable(bench_conversions ${CMAKE_CURRENT_LIST_DIR}/conversions.cpp)
target_link_libraries(bench_conversions PRIVATE velmar_shared benchmark::benchmark)
