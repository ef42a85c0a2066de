# Meter datagrams under libFuzzer. Included from tests/fuzz/CMakeLists.txt after its Clang and
# VELMAR_BUILD_FUZZ check. Run by hand, e.g.: bin/meter_fuzz -max_total_time=180 corpus/
target_compile_options(velmar_unit_core PRIVATE -fsanitize=fuzzer-no-link)

add_executable(meter_fuzz ${CMAKE_CURRENT_LIST_DIR}/meter_fuzz.cpp)
target_compile_options(meter_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(meter_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(meter_fuzz PRIVATE velmar_unit_core)
