# Where an installed Velmar keeps its parts (GNUInstallDirs) and how they find each other there:
# the program's libraries are its own and live in a folder of their own under the multiarch
# library folder (lib/x86_64-linux-gnu/velmar), found through the RUNPATH relative to the
# program; the program finds BoltBridgeService by the path from bin/ to libexec/velmar/
# (SpawnService).
set(_vl_libdir "${CMAKE_INSTALL_LIBDIR}")
if(_vl_libdir STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(_vl_libdir "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
set(VELMAR_INSTALL_LIBDIR "${_vl_libdir}/velmar")
set(VELMAR_INSTALL_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}/velmar")
file(RELATIVE_PATH _vl_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${VELMAR_INSTALL_LIBDIR}")
file(RELATIVE_PATH VELMAR_LIBEXEC_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${VELMAR_INSTALL_LIBEXECDIR}")
set(CMAKE_INSTALL_RPATH "$ORIGIN/${_vl_bin_to_lib}")

# The build tree has the installed layout of bin/ and the library folder, so its programs carry
# the installed RUNPATH from the start. CMake would otherwise give them a build path and rewrite
# it on install, padding it with ':', an empty entry that makes the loader search the folder
# the program is started in.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${VELMAR_INSTALL_LIBDIR})
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
