# The unit object of a network unit (transport, parameter facade, the network family's adapter)
# and the library entry, plus libVlUnit itself: a shared library that exports exactly VlUnitMain
# and VlUnitVersion.
add_library(velmar_unit_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/VlParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VlParams.h
  ${CMAKE_CURRENT_LIST_DIR}/IpCom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IpCom.h
  ${CMAKE_CURRENT_LIST_DIR}/KALOAdapt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KALOAdapt.h
  ${CMAKE_CURRENT_LIST_DIR}/UnitMaster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnitMaster.h
  ${CMAKE_CURRENT_LIST_DIR}/VlUnitMain.cpp)
target_include_directories(velmar_unit_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velmar_unit_core PUBLIC
  velmar_unit_caps velmar_unit_table velmar_unit_codec velmar_shared velmar_vocab)

# The entry file is compiled again into the shared library, so that the linker keeps the two
# entry points; everything else comes from the static pieces. The version script hides every
# other symbol, including template instantiations from the standard headers.
set(VL_UNIT_EXPORT_MAP ${CMAKE_CURRENT_BINARY_DIR}/VlUnit.map)
file(WRITE ${VL_UNIT_EXPORT_MAP} "{\n  global:\n    VlUnitMain;\n    VlUnitVersion;\n  local:\n    *;\n};\n")
add_library(VlUnit SHARED ${CMAKE_CURRENT_LIST_DIR}/VlUnitMain.cpp)
target_link_libraries(VlUnit PRIVATE velmar_unit_core)
set_target_properties(VlUnit PROPERTIES
  OUTPUT_NAME VlUnit
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${VL_UNIT_EXPORT_MAP})
target_link_options(VlUnit PRIVATE -Wl,--version-script=${VL_UNIT_EXPORT_MAP})
if(NOT VELMAR_SANITIZE)
  # The sanitizer runtimes resolve only in the program that loads the library.
  target_link_options(VlUnit PRIVATE -Wl,--no-undefined)
endif()
install(TARGETS VlUnit LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
