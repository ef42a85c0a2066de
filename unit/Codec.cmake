# The network family's text protocol codec (CTRIProtIF) and the text narrowing it shares with
# the request engine.
add_library(velmar_unit_codec STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TRIProtIF.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TRIProtIF.h
  ${CMAKE_CURRENT_LIST_DIR}/TRIProtIF_Layouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TRIProtIF_Layouts.h
  ${CMAKE_CURRENT_LIST_DIR}/TRIProtWords.h
  ${CMAKE_CURRENT_LIST_DIR}/TextNarrow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextNarrow.h)
target_include_directories(velmar_unit_codec PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmar_unit_codec PUBLIC velmar_shared)
