# Cross build for 64-bit Windows with Debian's mingw-w64, the POSIX-threads variant of its compilers
# (Debian: g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The C and C++ runtimes are linked in, so that postpeak.exe needs only the DLLs every Windows has.
# When wine is installed the test programs run under it (ctest, and GoogleTest's listing of the
# tests at build time), in a wine prefix of the build tree's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(POSTPEAK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${POSTPEAK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POSTPEAK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${POSTPEAK_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs (gzip, the shell) are the build host's.
set(CMAKE_FIND_ROOT_PATH /usr/${POSTPEAK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(POSTPEAK_WINE NAMES wine wine64 wine-stable)
  if(POSTPEAK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${POSTPEAK_WINE} ${CMAKE_BINARY_DIR}/wine-prefix)
  endif()
endif()
