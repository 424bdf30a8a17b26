# Installation of the program and its two tools, the desktop entry and the icon, and the
# Debian package made from them (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS kvn80 kvn80-cli kvn80-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES app/kvn80.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES app/icons/kvn80.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 64 128)
  install(FILES app/icons/kvn80-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kvn80.png)
endforeach()

set(CPACK_PACKAGE_NAME kvn80)
set(CPACK_PACKAGE_VENDOR "KVN80")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator of the KVN80 fire alarm control panel")
set(CPACK_PACKAGE_DESCRIPTION
    "Prepares the configuration of a KVN80 addressable fire alarm control panel as a project,\nkeeps it in .prc files, sends it to the panel over a serial line and reads it back.\nWith kvn80-cli (command line) and kvn80-sim (a panel simulator on a pseudo-terminal).")
set(CPACK_PACKAGE_CONTACT "KVN80 configurator maintainers <kvn80@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-extra")
include(CPack)
