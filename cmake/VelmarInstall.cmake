# Where an installed Velmar keeps its parts (GNUInstallDirs) and how they find each other there:
# the program's libraries are its own and live in a folder of their own under lib/, found
# through the RUNPATH relative to the program; the program finds BoltBridgeService by the path
# from bin/ to libexec/ (SpawnService).
set(VELMAR_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/velmar")
file(RELATIVE_PATH _vl_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${VELMAR_INSTALL_LIBDIR}")
file(RELATIVE_PATH VELMAR_LIBEXEC_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}")
set(CMAKE_INSTALL_RPATH "$ORIGIN/${_vl_bin_to_lib}")
