# Part of the install (cmake --install, cpack): puts the example service unit in place with its
# ExecStart naming the program as this install places it. Install(CODE) sets beforehand:
#   POSTPEAK_UNIT_SOURCE       the unit in the source tree, which names /usr/local/bin/postpeak
#   POSTPEAK_UNIT_BINDIR       the program's folder, relative to the prefix or absolute
#   POSTPEAK_UNIT_DESTINATION  the unit's folder, relative to the prefix or absolute
#   POSTPEAK_UNIT_WORK         a folder of the build tree for the edited copy
foreach(folder POSTPEAK_UNIT_BINDIR POSTPEAK_UNIT_DESTINATION)
  if(NOT IS_ABSOLUTE "${${folder}}")
    set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
  endif()
endforeach()

file(READ "${POSTPEAK_UNIT_SOURCE}" unit)
string(REPLACE "/usr/local/bin/postpeak" "${POSTPEAK_UNIT_BINDIR}/postpeak" unit "${unit}")

# One copy per destination, so that installs into different places at once do not share it.
string(MD5 destination "$ENV{DESTDIR}${POSTPEAK_UNIT_DESTINATION}")
set(copy "${POSTPEAK_UNIT_WORK}/${destination}/postpeak.service")
file(WRITE "${copy}" "${unit}")
file(INSTALL DESTINATION "${POSTPEAK_UNIT_DESTINATION}" TYPE FILE FILES "${copy}")
