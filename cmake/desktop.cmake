# The desktop side of the build: the install rules (program, data, desktop entry, icons,
# AppStream metadata, manual page) and the Debian package.
include(GNUInstallDirs)

# The package's maintainer, "Name <address>": by default Debian's DEBFULLNAME and DEBEMAIL when
# DEBEMAIL is set, else the git identity of the checkout.
if(DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  execute_process(COMMAND git config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(maintainer_default "Vellanor developers <developers@vellanor.invalid>")
  if(git_name AND git_email)
    set(maintainer_default "${git_name} <${git_email}>")
  endif()
endif()
set(VELLANOR_MAINTAINER "${maintainer_default}" CACHE STRING
    "The Debian package's maintainer: Name <address>")

# --- installed like a desktop game: cmake --install build [--prefix DIR] ---
set(VELLANOR_ICON_SIZES 32 64 128 256)
set(VELLANOR_APP_ID org.vellanor.vellanor)

install(TARGETS vellanor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/data DESTINATION ${CMAKE_INSTALL_DATADIR}/vellanor)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VELLANOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VELLANOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog go in compressed (gzip -9n: the same bytes at every build),
# beside the copyright file, as Debian's policy asks of a package.
set(VELLANOR_DOCS_DIR ${PROJECT_BINARY_DIR}/generated/docs)
configure_file(${PROJECT_SOURCE_DIR}/desktop/debian/changelog.in ${VELLANOR_DOCS_DIR}/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${VELLANOR_DOCS_DIR}/vellanor.6.gz ${VELLANOR_DOCS_DIR}/changelog.gz
  COMMAND sh -c "gzip -9nc '${PROJECT_SOURCE_DIR}/docs/vellanor.6' >vellanor.6.gz"
  COMMAND sh -c "gzip -9nc changelog >changelog.gz"
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/vellanor.6 ${VELLANOR_DOCS_DIR}/changelog
  WORKING_DIRECTORY ${VELLANOR_DOCS_DIR}
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(vellanor_docs ALL DEPENDS ${VELLANOR_DOCS_DIR}/vellanor.6.gz
                                            ${VELLANOR_DOCS_DIR}/changelog.gz)
install(FILES ${VELLANOR_DOCS_DIR}/vellanor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${VELLANOR_DOCS_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/desktop/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size ${VELLANOR_ICON_SIZES})
  install(FILES ${VELLANOR_ICON_DIR}/vellanor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vellanor.png)
endforeach()

# --- the Debian package: cpack -G DEB in the build folder (make deb) ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellanor)
set(CPACK_PACKAGE_VENDOR "Vellanor")
set(CPACK_PACKAGE_CONTACT "${VELLANOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game: a bee picks flowers in a hedge maze")
# Lines of at most 80 characters, as the package's description shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Guide the bee through a hedge maze of 12 by 13 tiles and pick every flower"
       "while ladies walk the corridors. Four mazes repeat in a cycle, each level"
       "with one more lady, up to four. Arrow keys or a game controller steer;"
       "the game runs full screen or in a window, its picture scaled crisply.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellanor.invalid/")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
