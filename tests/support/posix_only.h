// Tests of what a POSIX host has and Windows lacks (setpriv, FIFOs, /dev/full and /dev/zero, file
// modes, symbolic links, a file system that tells names apart by case) skip on Windows, saying
// what they need: POSTPEAK_SKIP_ON_WINDOWS("FIFOs") at the start of the test.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define POSTPEAK_SKIP_ON_WINDOWS(what) GTEST_SKIP() << "needs a POSIX host: " << (what)
#else
#define POSTPEAK_SKIP_ON_WINDOWS(what) static_cast<void>(0)
#endif
