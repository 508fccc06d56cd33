#pragma once
// GStreamer hands objects from one thread to another through GLib's own locks (the start of a streaming
// thread after a state change, its end before an element is freed), which the thread sanitizer cannot
// see. These marks tell it about those hand-overs: whatever a thread did before MarkHandedOver(object)
// is visible to another thread after its MarkTakenOver(object). Without the sanitizer they are nothing.

#if defined(__SANITIZE_THREAD__)
#define ONDREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ONDREL_THREAD_SANITIZER 1
#endif
#endif

#ifdef ONDREL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace ondrel {

inline void MarkHandedOver([[maybe_unused]] const void* object)
{
#ifdef ONDREL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(object));
#endif
}

inline void MarkTakenOver([[maybe_unused]] const void* object)
{
#ifdef ONDREL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(object));
#endif
}

// Marks a stretch of code run on behalf of a thread that GStreamer may change: taken over at the start,
// handed over at the end.
class HandoverScope {
public:
    explicit HandoverScope(const void* object) : object_(object) { MarkTakenOver(object_); }
    ~HandoverScope() { MarkHandedOver(object_); }
    HandoverScope(const HandoverScope&) = delete;
    HandoverScope& operator=(const HandoverScope&) = delete;

private:
    const void* object_;
};

} // namespace ondrel
