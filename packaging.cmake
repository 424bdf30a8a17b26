# Installation of the program and its two tools, their manual pages, the desktop entry,
# the project file type and the icon, and the Debian package made from them (cpack -G DEB;
# scripts/package.sh builds it and checks it with lintian).
include(GNUInstallDirs)

# Manual pages: one scdoc source per program in docs/man (PROGRAM.1.scd), turned into
# PROGRAM.1.gz in the build folder. A new program's page is one more name here.
set(kvn80_man_pages kvn80 kvn80-cli kvn80-sim)
find_program(SCDOC_EXECUTABLE scdoc)
find_program(GZIP_EXECUTABLE gzip)
if(NOT SCDOC_EXECUTABLE OR NOT GZIP_EXECUTABLE)
  message(FATAL_ERROR "The manual pages need scdoc and gzip: run scripts/setup.sh "
                      "(or apt-get install scdoc gzip)")
endif()
set(man_pages)
foreach(page IN LISTS kvn80_man_pages)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page}.1.scd)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${SCDOC_EXECUTABLE} -DGZIP=${GZIP_EXECUTABLE}
            -DSOURCE=${source} -DPAGE=${output}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/manpage.cmake
    DEPENDS ${source} ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/manpage.cmake
    COMMENT "Manual page ${page}(1)"
    VERBATIM)
  list(APPEND man_pages ${output})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

# The changelog's newest entry names the version being packaged.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^kvn80 \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${changelog_head}'; its newest entry "
                      "must be for version ${PROJECT_VERSION}")
endif()
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND sh -c "${GZIP_EXECUTABLE} -9 -n -c \"$1\" > \"$2\"" sh
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${changelog_gz}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})

install(TARGETS kvn80 kvn80-cli kvn80-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT data)
install(FILES app/kvn80.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT data)
install(FILES app/kvn80-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kvn80.xml COMPONENT data)
install(FILES app/icons/kvn80.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT data)
foreach(size 64 128)
  install(FILES app/icons/kvn80-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kvn80.png COMPONENT data)
endforeach()
install(FILES packaging/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvn80 COMPONENT data)

set(CPACK_PACKAGE_NAME kvn80)
set(CPACK_PACKAGE_VENDOR "KVN80")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the KVN80 fire alarm control panel")
# Debian wants the lines of the long description shorter than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Prepares the configuration of a KVN80 addressable fire alarm control
panel as a project, keeps it in .prc files, sends it to the panel over a
serial line and reads it back. With kvn80-cli (command line) and kvn80-sim
(a panel simulator on a pseudo-terminal).")
set(CPACK_PACKAGE_CONTACT "KVN80 configurator maintainers <packaging@kvn80.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite driver is a plugin Qt loads at run time, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
