# Run by cpack on the files about to be packaged: CPack's strip keeps the .comment and .note
# sections, which Debian's packages leave out (as dh_strip does).
file(GLOB_RECURSE _vl_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_vl_file ${_vl_files})
  if(IS_SYMLINK "${_vl_file}")
    continue()
  endif()
  file(READ "${_vl_file}" _vl_magic LIMIT 4 HEX)
  if(_vl_magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VELMAR_STRIP}" --remove-section=.comment --remove-section=.note
                            "${_vl_file}" RESULT_VARIABLE _vl_rc)
    if(NOT _vl_rc EQUAL 0)
      message(FATAL_ERROR "strip failed on ${_vl_file}")
    endif()
  endif()
endforeach()
