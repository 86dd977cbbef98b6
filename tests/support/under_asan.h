// POSTPEAK_TEST_UNDER_ASAN, defined when the tests are built with AddressSanitizer, which reserves
// terabytes of shadow memory up front: no run under a limit on the address space can start then.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define POSTPEAK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POSTPEAK_TEST_UNDER_ASAN 1
#endif
#endif
