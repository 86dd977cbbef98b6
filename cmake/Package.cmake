# The Debian package: cpack -G DEB in the build tree gives postpeak_<version>_<arch>.deb, of the
# project's version.
set(CPACK_PACKAGE_NAME postpeak)
set(CPACK_PACKAGE_VENDOR "The PostPeak developers")
# example.org is reserved for examples; lintian rejects localhost and a maintainer without one.
set(CPACK_PACKAGE_CONTACT "The PostPeak developers <postpeak@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ranks the message bases of a P.O.D. BBS by their posts")
# The package's long description, its lines short enough for an 80-column terminal.
set(CPACK_PACKAGE_DESCRIPTION
    "PostPeak reads the record files and daily sysop logs of a P.O.D. BBS
(version 2.7), counts the messages posted in each message base over the
last days, ranks the bases and writes a bulletin in the BBS's display
codes for its callers to read. It runs on the host beside the DOS
emulator that runs the BBS and reads the emulator's drives directly, by
hand or nightly from cron or a systemd timer.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFolders.cmake)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME postpeak)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian's own documents, in the package only: the copyright file and the package's changelog.
set(POSTPEAK_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)
if(POSTPEAK_GZIP)
  add_custom_command(OUTPUT ${POSTPEAK_DEB_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
    COMMAND ${POSTPEAK_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
            > ${POSTPEAK_DEB_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
    COMMENT "Compressing packaging/debian/changelog"
    VERBATIM)
  add_custom_target(postpeak_deb_changelog ALL DEPENDS ${POSTPEAK_DEB_CHANGELOG})
  install(FILES ${POSTPEAK_DEB_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# One package of everything, the Debian documents included (cmake --install leaves them out).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

include(CPack)
