#pragma once

// Which sanitizer the test binary was built with.

namespace harlock::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A bound on the time a child process takes to end, for this build. Under ThreadSanitizer
// the program's own code runs about ten times slower (a quit of 0.1 s takes 0.7 s, and now
// and then more than the program's 1.5 s quit bound, which then ends it with _exit), and
// the runtime sleeps before every exit (atexit_sleep_ms, one second by default), in an
// _exit once more.
constexpr int ProcessEndBoundMs(int ms)
{
    return kThreadSanitizer ? 2 * ms + 2000 : ms;
}

} // namespace harlock::test
