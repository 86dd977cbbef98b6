# What `cmake --install` puts where: the program, its manual pages, the documents and the
# examples. CMAKE_INSTALL_PREFIX and DESTDIR are honoured; test and sample tools stay in the build.
include(GNUInstallDirs)

# GNUInstallDirs names the documentation folder after the project (PostPeak); the program's name
# is all lower case.
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/postpeak")
endif()
# Folders the install makes are world-readable whatever the umask of whoever installs: noted here,
# before the first file goes in, and opened after the last.
set(POSTPEAK_INSTALL_FOLDERS
    ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man5
    ${CMAKE_INSTALL_DOCDIR}/examples/systemd)
install(CODE "
  set(POSTPEAK_FOLDERS \"${POSTPEAK_INSTALL_FOLDERS}\")
  set(POSTPEAK_FOLDERS_STEP note)
")
install(SCRIPT cmake/InstallFolders.cmake)

install(TARGETS postpeak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages go in compressed, as man reads them and as Debian wants them (gzip -n: no name or
# time stamp inside, so that the same sources give the same bytes).
find_program(POSTPEAK_GZIP gzip)
set(POSTPEAK_MAN_PAGES man/postpeak.1 man/postpeak.cfg.5)
set(POSTPEAK_MAN_BUILT)
foreach(page IN LISTS POSTPEAK_MAN_PAGES)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  # The header's version is the project's.
  set(page_text ${CMAKE_BINARY_DIR}/man/${name})
  configure_file(${page} ${page_text} @ONLY)
  if(POSTPEAK_GZIP)
    set(built ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${built}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${POSTPEAK_GZIP} -9nc ${page_text} > ${built}
      DEPENDS ${page_text}
      COMMENT "Compressing ${page}"
      VERBATIM)
  else()
    set(built ${page_text})
  endif()
  list(APPEND POSTPEAK_MAN_BUILT ${built})
  install(FILES ${built} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(postpeak_man_pages ALL DEPENDS ${POSTPEAK_MAN_BUILT})

install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/postpeak.cfg DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The service runs the program where this install puts it: the unit's ExecStart names
# /usr/local/bin/postpeak, which cmake/InstallUnit.cmake replaces at install time by the prefix of
# that install (cpack's /usr, or a --prefix given to cmake --install).
install(FILES examples/systemd/postpeak.timer DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/systemd)
install(CODE "
  set(POSTPEAK_UNIT_SOURCE \"${PROJECT_SOURCE_DIR}/examples/systemd/postpeak.service\")
  set(POSTPEAK_UNIT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(POSTPEAK_UNIT_DESTINATION \"${CMAKE_INSTALL_DOCDIR}/examples/systemd\")
  set(POSTPEAK_UNIT_WORK \"${CMAKE_BINARY_DIR}/installed-units\")
")
install(SCRIPT cmake/InstallUnit.cmake)

# The last step of the install: the folders it made get their mode.
install(CODE "set(POSTPEAK_FOLDERS_STEP open)")
install(SCRIPT cmake/InstallFolders.cmake)
