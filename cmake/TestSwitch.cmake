# POSTPEAK_TESTS decides whether the tests are built:
#   AUTO (the default) when GoogleTest is found, and otherwise the program alone, saying so;
#   ON   always, and configuring fails without GoogleTest;
#   OFF  never.
set(POSTPEAK_TESTS AUTO CACHE STRING "Build the tests: AUTO (when GoogleTest is found), ON or OFF")
set_property(CACHE POSTPEAK_TESTS PROPERTY STRINGS AUTO ON OFF)

# A cross build has no GoogleTest installed for its target; it builds one from the sources that
# Debian's googletest package puts in /usr/src/googletest (cmake/GTestFromSource.cmake).
if(CMAKE_CROSSCOMPILING)
  set(POSTPEAK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, built for the target of a cross build")
  set(POSTPEAK_GTEST_FROM_SOURCE ON)
else()
  set(POSTPEAK_GTEST_FROM_SOURCE OFF)
endif()

macro(postpeak_find_gtest)
  if(POSTPEAK_GTEST_FROM_SOURCE)
    set(POSTPEAK_GTEST_REQUIRED OFF)
    if("${ARGN}" STREQUAL "REQUIRED")
      set(POSTPEAK_GTEST_REQUIRED ON)
    endif()
    include(${CMAKE_CURRENT_LIST_DIR}/GTestFromSource.cmake)
  else()
    find_package(GTest ${ARGN})
  endif()
endmacro()

# The rest of the build asks if(POSTPEAK_TESTS), so AUTO is settled here into ON or OFF.
if(POSTPEAK_TESTS STREQUAL "AUTO" AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "Nothing here runs the programs of this cross build (for Windows: wine): "
                  "building the program only, the tests are skipped.")
  set(POSTPEAK_TESTS OFF)
elseif(POSTPEAK_TESTS STREQUAL "AUTO")
  postpeak_find_gtest(QUIET)
  if(GTest_FOUND)
    set(POSTPEAK_TESTS ON)
  else()
    message(WARNING "GoogleTest was not found: building the program only, the tests are skipped. "
                    "Install GoogleTest (Debian: googletest) to build them, or configure with "
                    "-DPOSTPEAK_TESTS=ON to make its absence an error.")
    set(POSTPEAK_TESTS OFF)
  endif()
elseif(POSTPEAK_TESTS)
  postpeak_find_gtest(REQUIRED)
endif()
