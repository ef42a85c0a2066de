# Received unit messages to table updates and notifications, and meter datagrams to PpmChanged.
add_executable(bench_unit_dispatch ${CMAKE_CURRENT_LIST_DIR}/UnitDispatchBench.cpp)
target_link_libraries(bench_unit_dispatch PRIVATE velmar_unit_core benchmark::benchmark)
