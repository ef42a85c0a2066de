# Adds each listed subdirectory that has a CMakeLists.txt, so folders can fill in one at a time.
function(velmar_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt.
function(velmar_add_all_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velmar_test(NAME name SOURCES ... LIBS ... [GUI])
# One GoogleTest binary registered with CTest. Tests run only inside the private network
# namespace of scripts/test.sh (the test main refuses otherwise).
function(velmar_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE velmar_testmain_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE velmar_testmain)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # Emulated units listen on the protocol's own ports at fixed loopback addresses and hear every
  # discovery broadcast of the namespace, so programs that start them must not overlap.
  foreach(peer velmar_unitsim_peer velmar_test_unitrig velmar_gui_e2e_fixture)
    if(peer IN_LIST T_LIBS)
      set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK velmar_unit_net)
    endif()
  endforeach()
endfunction()
