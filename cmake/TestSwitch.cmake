# POSTPEAK_TESTS decides whether the tests are built:
#   AUTO (the default) when GoogleTest is found, and otherwise the program alone, saying so;
#   ON   always, and configuring fails without GoogleTest;
#   OFF  never.
set(POSTPEAK_TESTS AUTO CACHE STRING "Build the tests: AUTO (when GoogleTest is found), ON or OFF")
set_property(CACHE POSTPEAK_TESTS PROPERTY STRINGS AUTO ON OFF)

# The rest of the build asks if(POSTPEAK_TESTS), so AUTO is settled here into ON or OFF.
if(POSTPEAK_TESTS STREQUAL "AUTO")
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(POSTPEAK_TESTS ON)
  else()
    message(WARNING "GoogleTest was not found: building the program only, the tests are skipped. "
                    "Install GoogleTest (Debian: googletest) to build them, or configure with "
                    "-DPOSTPEAK_TESTS=ON to make its absence an error.")
    set(POSTPEAK_TESTS OFF)
  endif()
elseif(POSTPEAK_TESTS)
  find_package(GTest REQUIRED)
endif()
