# GoogleTest built from its sources for the target of a cross build, in place of find_package(GTest):
# sets GTest_FOUND and, when found, the targets GTest::gtest and GTest::gtest_main that
# find_package gives. POSTPEAK_GTEST_REQUIRED makes missing sources an error.
if(TARGET GTest::gtest)
  set(GTest_FOUND TRUE)
  return()
endif()
if(NOT EXISTS ${POSTPEAK_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(GTest_FOUND FALSE)
  if(POSTPEAK_GTEST_REQUIRED)
    message(FATAL_ERROR "GoogleTest's sources are not in ${POSTPEAK_GTEST_SOURCE_DIR} "
                        "(Debian: googletest); set POSTPEAK_GTEST_SOURCE_DIR to where they are.")
  endif()
  return()
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${POSTPEAK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)  # GoogleTest 1.12 and later name them so themselves
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
