# Fails unless the library's dynamic symbol table defines exactly the two entry points.
# cmake -DNM=<nm> -DLIBRARY=<path> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed: ${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(names)
foreach(line ${lines})
  string(REGEX MATCH "[^ ]+$" name "${line}")
  if(name)
    list(APPEND names ${name})
  endif()
endforeach()
list(SORT names)
if(NOT names STREQUAL "VlUnitMain;VlUnitVersion")
  message(FATAL_ERROR "exported: ${names}")
endif()
