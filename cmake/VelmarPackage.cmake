# The peers a user may want beside the program (the unit emulator and the serial peer), and the
# Debian package of the whole installed tree (cpack -G DEB in the build folder).
foreach(peer velmar-unitsim velmar-serialsim)
  if(TARGET ${peer})
    install(TARGETS ${peer} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The libraries need no search path of their own: they use only the system's libraries.
set_target_properties(VlUnit VlGui5 VlEuCon VlMidi PROPERTIES INSTALL_RPATH "")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velmar")
set(CPACK_PACKAGE_CONTACT "Velmar developers <dev@velmar.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control for professional AD/DA converters and monitor controllers")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmar finds a studio's audio units on the network, on serial ports and on Thunderbolt, \
connects to each and shows the whole installation in one long window; settings files and \
monitor profiles open from the desktop. The unit emulator velmar-unitsim and the serial peer \
velmar-serialsim come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries are found in the package, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
include(CPack)
