# The MIDI modes' input parsers under libFuzzer. Included from tests/fuzz/CMakeLists.txt after its
# Clang and VELMAR_BUILD_FUZZ check. Run by hand, e.g.: bin/midi_fuzz -max_total_time=180 corpus/
target_compile_options(velmar_midi_core PRIVATE -fsanitize=fuzzer-no-link)

add_executable(midi_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/midi_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/midi/MidiTestKit.cpp)
target_compile_options(midi_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(midi_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(midi_fuzz PRIVATE velmar_midi_core velmar_platform_midi velmar_mainloop velmar_testsupport)
