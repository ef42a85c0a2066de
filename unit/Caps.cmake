# The network family's adapter core (link supervision, unit commands), its capability model and
# per-model builders, and the request engine.
add_library(velmar_unit_caps STATIC
  ${CMAKE_CURRENT_LIST_DIR}/KALOAdaptCore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOAdaptCore.h
  ${CMAKE_CURRENT_LIST_DIR}/CapModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapRouteChan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapBuilders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapBuildTRI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOReq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOReq.h
  ${CMAKE_CURRENT_LIST_DIR}/KALOReq_Dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOReq_Gain.cpp ${CMAKE_CURRENT_LIST_DIR}/KALOReqFields.h 
  ${CMAKE_CURRENT_LIST_DIR}/KALOReq_Map.cpp)
target_include_directories(velmar_unit_caps PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmar_unit_caps PUBLIC
  velmar_unit_table velmar_unit_codec velmar_shared velmar_vocab velmar_mainloop)
