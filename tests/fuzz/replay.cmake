# Each fuzz target's input function replayed by a plain main (FuzzReplay.cpp) over its seed files
# and a fixed pseudo-random batch: built by any compiler and run by ctest, so the sanitizer build
# runs them too. A fuzzing build (clang, VELMAR_BUILD_FUZZ) has the real targets instead.
if(VELMAR_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()

# velmar_fuzz_replay(<name> [SOURCES extra...] LIBS libs... [COUNT n] [MAX_SIZE n])
function(velmar_fuzz_replay name)
  cmake_parse_arguments(R "" "COUNT;MAX_SIZE" "SOURCES;LIBS" ${ARGN})
  foreach(lib ${R_LIBS})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  if(NOT R_COUNT)
    set(R_COUNT 2000)
  endif()
  if(NOT R_MAX_SIZE)
    set(R_MAX_SIZE 512)
  endif()
  add_executable(${name}_replay ${CMAKE_CURRENT_LIST_DIR}/FuzzReplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/${name}_fuzz.cpp ${R_SOURCES})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_replay PRIVATE ${R_LIBS})
  set(seeds)
  if(IS_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/seeds/${name})
    set(seeds ${CMAKE_CURRENT_LIST_DIR}/seeds/${name})
  endif()
  add_test(NAME ${name}_replay COMMAND ${name}_replay --count ${R_COUNT} --max-size ${R_MAX_SIZE} ${seeds})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 120 LABELS fuzz_replay)
endfunction()

velmar_fuzz_replay(codec LIBS velmar_unit_codec COUNT 5000)
velmar_fuzz_replay(bridge LIBS velmar_bridge COUNT 5000 MAX_SIZE 4096)
velmar_fuzz_replay(meter LIBS velmar_unit_core COUNT 5000 MAX_SIZE 2048)
velmar_fuzz_replay(serial LIBS velmar_unit_core COUNT 5000)
velmar_fuzz_replay(settings SOURCES ${PROJECT_SOURCE_DIR}/tests/core_settings/SettingsFakes.cpp
  ${PROJECT_SOURCE_DIR}/tests/core_settings/SettingsUnits.cpp
  LIBS velmar_core velmar_mainloop velmar_testsupport)
velmar_fuzz_replay(profile LIBS velmar_profile velmar_mainloop velmar_testsupport)
velmar_fuzz_replay(midi SOURCES ${PROJECT_SOURCE_DIR}/tests/midi/MidiTestKit.cpp
  LIBS velmar_midi_core velmar_platform_midi velmar_mainloop velmar_testsupport)
velmar_fuzz_replay(firmware SOURCES ${PROJECT_SOURCE_DIR}/app/ui/firmware/FlashFile.cpp LIBS velmar_vocab)
