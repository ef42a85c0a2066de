# The release build takes Debian's hardening flags (dpkg-buildflags with every hardening feature:
# fortified functions, stack protector, read-only relocations bound at start). Only the hardening
# part is taken: optimisation and debug information stay the build type's, and the source path
# stays out of the flags so the compiler cache is shared between checkouts. The sanitizer and
# fuzz builds keep their own flags.
option(VELMAR_HARDENING "Build with Debian's hardening flags (not with sanitizers)" ON)
if(VELMAR_HARDENING AND NOT VELMAR_ANY_SANITIZER AND NOT VELMAR_BUILD_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(VELMAR_DPKG_BUILDFLAGS dpkg-buildflags)
  if(VELMAR_DPKG_BUILDFLAGS)
    set(_vl_flags)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${VELMAR_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE _vl_out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _vl_rc)
      if(NOT _vl_rc EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(_vl_out UNIX_COMMAND "${_vl_out}")
      list(FILTER _vl_out EXCLUDE REGEX "^-(O|g|ffile-prefix-map=|fdebug-prefix-map=)")
      set(_vl_flags_${kind} ${_vl_out})
    endforeach()
    add_compile_options(${_vl_flags_CPPFLAGS} ${_vl_flags_CXXFLAGS})
    add_link_options(${_vl_flags_LDFLAGS})
    message(STATUS "Hardening: ${_vl_flags_CPPFLAGS} ${_vl_flags_CXXFLAGS} ${_vl_flags_LDFLAGS}")
  else()
    message(WARNING "dpkg-buildflags not found: building without Debian's hardening flags")
  endif()
endif()
