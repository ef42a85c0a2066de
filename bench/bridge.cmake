# Thunderbolt confirmed streams: a lossless pair, on one core and through the streams' queues.
add_executable(bench_bridge ${CMAKE_CURRENT_LIST_DIR}/BridgeBench.cpp)
target_link_libraries(bench_bridge PRIVATE velmar_bridge benchmark::benchmark)
