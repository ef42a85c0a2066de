# A parameter change from the facade to the bytes handed to the transport: mixer gains (with
# their coalescing queue), a plain set word and an equaliser band.
add_executable(bench_unit_sends ${CMAKE_CURRENT_LIST_DIR}/UnitSendsBench.cpp)
target_link_libraries(bench_unit_sends PRIVATE velmar_unit_core velmar_mainloop benchmark::benchmark)
