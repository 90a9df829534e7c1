# The desktop side of the build: the install rules (program, data, desktop entry, icons,
# AppStream metadata, manual page) and the Debian package.
include(GNUInstallDirs)

# --- installed like a desktop game: cmake --install build [--prefix DIR] ---
set(VELLANOR_ICON_SIZES 32 64 128 256)
set(VELLANOR_APP_ID org.vellanor.vellanor)

install(TARGETS vellanor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/vellanor)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VELLANOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VELLANOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/vellanor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${VELLANOR_ICON_SIZES})
  install(FILES ${VELLANOR_ICON_DIR}/vellanor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vellanor.png)
endforeach()

# --- the Debian package: cpack -G DEB in the build folder (make deb) ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellanor)
set(CPACK_PACKAGE_VENDOR "Vellanor")
set(CPACK_PACKAGE_CONTACT "Vellanor developers <vellanor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game: a bee picks flowers in a hedge maze")
set(CPACK_PACKAGE_DESCRIPTION "Guide the bee through a hedge maze of 12 by 13 tiles and pick \
every flower while ladies walk the corridors. Four mazes repeat in a cycle, each level with one \
more lady.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellanor.invalid/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
