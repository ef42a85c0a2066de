# Settings file save and load over real network-unit parameter tables. The settings object's
# host stand-ins are compiled in directly so the program does not need the test libraries.
add_executable(bench_settings_file
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFileBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/core_settings/SettingsFakes.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/CFakeVlParams.cpp)
target_include_directories(bench_settings_file PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_settings_file PRIVATE velmar_core velmar_unit_core velmar_mainloop benchmark::benchmark)
