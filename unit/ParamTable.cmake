# The parameter tables of both unit families and the network family's table engine.
add_library(velmar_unit_table STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UnitLabels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KaloProtoTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TarvoTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AwaitedFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackedText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IpUnitAdapt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOParamTable.cpp)
target_include_directories(velmar_unit_table PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmar_unit_table PUBLIC velmar_shared velmar_vocab)
