# Part of the install (cmake --install, cpack). CMake makes the folders it installs into under the
# installer's umask, so under umask 077 they would shut everyone else out of the program and its
# documents. This script runs before the install (POSTPEAK_FOLDERS_STEP "note"), noting which
# folders on the way to the install's destinations do not exist yet, and after it ("open"),
# giving those, and only those, the mode 0755. Folders that were there before keep their mode.
# Install(CODE) sets beforehand:
#   POSTPEAK_FOLDERS  the destination folders, relative to the prefix or absolute
if(POSTPEAK_FOLDERS_STEP STREQUAL "note")
  set(POSTPEAK_NEW_FOLDERS)
  foreach(folder IN LISTS POSTPEAK_FOLDERS)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    # Up to the root of the install; DESTDIR's own folders are the caller's.
    while(NOT folder STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
      list(APPEND POSTPEAK_NEW_FOLDERS "$ENV{DESTDIR}${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES POSTPEAK_NEW_FOLDERS)
else()
  foreach(path IN LISTS POSTPEAK_NEW_FOLDERS)
    if(IS_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endif()
