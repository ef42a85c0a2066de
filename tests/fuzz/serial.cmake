# The serial link's parser under libFuzzer. Included from tests/fuzz/CMakeLists.txt after its
# Clang and VELMAR_BUILD_FUZZ check. Run by hand, e.g.: bin/serial_fuzz -max_total_time=180 corpus/
target_compile_options(velmar_unit_tarvo PRIVATE -fsanitize=fuzzer-no-link)

add_executable(serial_fuzz ${CMAKE_CURRENT_LIST_DIR}/serial_fuzz.cpp)
target_compile_options(serial_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(serial_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(serial_fuzz PRIVATE velmar_unit_core)
