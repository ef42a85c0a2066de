# Profile-file readers under libFuzzer. Meant to be included from tests/fuzz/CMakeLists.txt after
# its Clang/VELMAR_BUILD_FUZZ check. Run by hand, e.g.:
#   bin/profile_fuzz -max_total_time=180 corpus/
if(NOT TARGET velmar_profile)
  return()
endif()

target_compile_options(velmar_profile PRIVATE -fsanitize=fuzzer-no-link)

add_executable(profile_fuzz ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp)
target_compile_options(profile_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(profile_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(profile_fuzz PRIVATE velmar_profile velmar_mainloop velmar_testsupport)
