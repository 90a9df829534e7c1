# The desktop side of the build: the build facts the start-up reports, the install rules (program,
# data, desktop entry, icons, AppStream metadata, manual page) and the Debian package.
include(GNUInstallDirs)

set(VELLANOR_INSTALLED_DATA ${CMAKE_INSTALL_FULL_DATADIR}/vellanor)
file(RELATIVE_PATH VELLANOR_INSTALLED_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${VELLANOR_INSTALLED_DATA})
configure_file(${CMAKE_SOURCE_DIR}/platform/build_info.cpp.in
               ${CMAKE_BINARY_DIR}/generated/build_info.cpp @ONLY)
target_sources(vellanor_platform PRIVATE ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
