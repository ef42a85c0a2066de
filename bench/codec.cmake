# Text-protocol codec: decode and encode of typical messages.
add_executable(bench_codec ${CMAKE_CURRENT_LIST_DIR}/CodecBench.cpp)
target_link_libraries(bench_codec PRIVATE velmar_unit_codec benchmark::benchmark)
