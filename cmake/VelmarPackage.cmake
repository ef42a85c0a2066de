# The peers a user may want beside the program (the unit emulator and the serial peer), and the
# Debian package of the whole installed tree (cpack -G DEB in the build folder).
install(TARGETS velmar-unitsim velmar-serialsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries need no search path of their own: they use only the system's libraries.
set_target_properties(VlUnit VlGui5 VlEuCon VlMidi PROPERTIES INSTALL_RPATH "")

set(CPACK_GENERATOR DEB)
# The package and CPack's work folder go to the build folder from wherever cpack is started.
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VELMAR_PACKAGE_REVISION}")
set(CPACK_PACKAGE_VENDOR "Velmar")
set(CPACK_PACKAGE_CONTACT "Velmar developers <dev@velmar.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control for professional AD/DA converters and monitor controllers")
# The long description as the control file shows it: lines of at most 80 columns, a paragraph
# break as a line of its own.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Velmar finds a studio's audio units on the network and on serial ports,"
  "connects to each and shows the whole installation in one long window:"
  "analog inputs and outputs, the monitor controller, routing presets, the"
  "routing matrix and the units' configuration. Settings files and monitor"
  "profiles open from the desktop. MIDI controllers can drive it, and EuCon"
  "surfaces through a EuCon client library that is not included."
  "."
  "The unit emulator velmar-unitsim and the serial peer velmar-serialsim come"
  "with it, to try the program without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_VELMAR_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/VelmarStripPackage.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries are found in the package, not among the system's. They live in a
# folder of their own, so the package needs no ldconfig scripts (CPack adds them only for
# libraries in or right under lib/).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/${VELMAR_INSTALL_LIBDIR}")
include(CPack)
