#pragma once

// Hand-overs that ThreadSanitizer cannot see, because they go through the locks inside
// Qt's own libraries (a thread's end as wait() sees it, a posted event), told to it in
// ThreadSanitizer builds; nothing in the others.

namespace harlock {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
// What the releasing thread did before happens before what follows here.
inline void SanitizerAcquire(void* address)
{
    __tsan_acquire(address);
}
inline void SanitizerRelease(void* address)
{
    __tsan_release(address);
}
#else
inline void SanitizerAcquire(void*) {}
inline void SanitizerRelease(void*) {}
#endif

} // namespace harlock
