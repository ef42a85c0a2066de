# Settings-file reader under libFuzzer. Meant to be included from tests/fuzz/CMakeLists.txt after
# its Clang/VELMAR_BUILD_FUZZ check. Run by hand, e.g.:
#   bin/settings_fuzz -max_total_time=180 corpus/
if(NOT TARGET velmar_core)
  return()
endif()

target_compile_options(velmar_core PRIVATE -fsanitize=fuzzer-no-link)

add_executable(settings_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/core_settings/SettingsFakes.cpp
  ${PROJECT_SOURCE_DIR}/tests/core_settings/SettingsUnits.cpp)
target_compile_options(settings_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(settings_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(settings_fuzz PRIVATE velmar_core velmar_mainloop velmar_testsupport)
