# Building a network unit's parameter table, and the table's hot operations.
add_executable(bench_unit_table ${CMAKE_CURRENT_LIST_DIR}/UnitTableBench.cpp)
target_link_libraries(bench_unit_table PRIVATE velmar_unit_core benchmark::benchmark)
