#pragma once

// Whether this program is built with AddressSanitizer or ThreadSanitizer: GCC says so by its own
// macros, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define SORREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORREL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define SORREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SORREL_THREAD_SANITIZER 1
#endif
#endif
