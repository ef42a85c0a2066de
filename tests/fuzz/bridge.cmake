# The bridge service's three receive paths under libFuzzer. Included from tests/fuzz/CMakeLists.txt
# after its Clang and VELMAR_BUILD_FUZZ check; configure with VELMAR_SANITIZE=ON for ASan and UBSan.
# Run by hand, e.g.: bin/bridge_fuzz -max_total_time=180 corpus/
target_compile_options(velmar_bridge PRIVATE -fsanitize=fuzzer-no-link)

add_executable(bridge_fuzz ${CMAKE_CURRENT_LIST_DIR}/bridge_fuzz.cpp)
target_compile_options(bridge_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(bridge_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(bridge_fuzz PRIVATE velmar_bridge)
