# Firmware file reader under libFuzzer. Meant to be included from tests/fuzz/CMakeLists.txt after
# its Clang/VELMAR_BUILD_FUZZ check. Run by hand, e.g.:
#   bin/firmware_fuzz -max_total_time=180 corpus/
if(NOT TARGET velmar_ui)
  return()
endif()

add_executable(firmware_fuzz ${CMAKE_CURRENT_LIST_DIR}/firmware_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/app/ui/firmware/FlashFile.cpp)
target_include_directories(firmware_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(firmware_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(firmware_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(firmware_fuzz PRIVATE velmar_vocab velmar_shared)
