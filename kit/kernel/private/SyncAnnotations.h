// Kit-private: tells ThreadSanitizer about hand-offs whose synchronisation lives in code it cannot see.
// Qt's event queue and its semaphores are built on futexes inside uninstrumented libraries, so a call
// posted to the display thread would look unsynchronised with its poster. The kit marks the hand-off
// itself: the poster releases before posting, the call acquires when it runs (and the reverse when a
// poster waits for the call's end). Every post goes through one queue in order, so one sync point
// models it exactly. Without ThreadSanitizer the marks compile to nothing.
#ifndef _KIT_SYNC_ANNOTATIONS_H
#define _KIT_SYNC_ANNOTATIONS_H

#if defined(__SANITIZE_THREAD__)
#define KIT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIT_TSAN 1
#endif
#endif

#ifdef KIT_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace BPrivate {

inline void* display_queue_sync_point()
{
	static char point;
	return &point;
}

// Before handing work to the display thread, and at the end of work done there for a waiting poster.
inline void sync_handoff_release()
{
#ifdef KIT_TSAN
	__tsan_release(display_queue_sync_point());
#endif
}

// When posted work starts on the display thread, and when a poster's wait for it returns.
inline void sync_handoff_acquire()
{
#ifdef KIT_TSAN
	__tsan_acquire(display_queue_sync_point());
#endif
}

}

#endif
