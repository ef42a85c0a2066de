# A drag's moves over a real TCP connection (made as the application makes it) to the unit
# emulator: how long each small set takes to reach the unit.
add_executable(bench_unit_link ${CMAKE_CURRENT_LIST_DIR}/UnitLinkBench.cpp)
target_include_directories(bench_unit_link PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_unit_link PRIVATE velmar_core velmar_unitsim_peer benchmark::benchmark)
