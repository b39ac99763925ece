// Threads, semaphores, time and atomics of the platform, on pthreads.
//
// Threads cannot be killed safely on Linux. kill_thread() therefore asks the thread to stop: the thread sees it
// through is_stop_requested() at its own safe points and returns. Code that supersedes a worker must check
// that flag (or a run number of its own) before it publishes anything.
#ifndef _KERNEL_OS_H
#define _KERNEL_OS_H

#include <SupportDefs.h>

#define B_OS_NAME_LENGTH 32
#define B_PAGE_SIZE 4096

typedef int32 (*thread_func)(void* data);

enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

// Timeout flags of acquire_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x01,
	B_CHECK_PERMISSION = 0x04,
	B_TIMEOUT = 0x08,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10,
	B_DO_NOT_RESCHEDULE = 0x02
};

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
status_t kill_thread(thread_id thread);
status_t rename_thread(thread_id thread, const char* newName);
status_t set_thread_priority(thread_id thread, int32 newPriority);
void exit_thread(status_t status);
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);

// The kit's safe replacement for killing: ask, then let the thread notice.
status_t request_thread_stop(thread_id thread);
bool is_stop_requested(void);

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

// Microseconds since an arbitrary start (monotonic), and the wall clock in seconds.
bigtime_t system_time(void);
uint32 real_time_clock(void);
bigtime_t real_time_clock_usecs(void);

#define B_SYSTEM_TIMEBASE 0

team_id current_team(void);

int32 atomic_add(int32* value, int32 addValue);
int32 atomic_and(int32* value, int32 andValue);
int32 atomic_or(int32* value, int32 orValue);
int32 atomic_get(int32* value);
int32 atomic_set(int32* value, int32 newValue);
int64 atomic_add64(int64* value, int64 addValue);
int64 atomic_get64(int64* value);
int64 atomic_set64(int64* value, int64 newValue);

typedef struct {
	int32 cpu_count;
	int64 max_pages;
	int64 used_pages;
} system_info;

status_t get_system_info(system_info* info);

#endif
