// Sleeping, thread start and priorities. Priorities are per thread on Linux: a priority class
// becomes the scheduling of the threads that do the listing (the main thread and its helpers;
// threads they start later inherit it), the idle class the idle scheduling policy, the other
// classes nice values; a thread priority moves the calling thread's nice value from its class.
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>

#include "platform/errors.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/held_threads.h"

namespace {

constexpr int HIGHEST_NICE = -20;
constexpr int LOWEST_NICE = 19;
// Nice values per step of thread priority (each step of 2 shifts the share of the processor
// by about half).
constexpr int NICE_PER_STEP = 2;

struct Scheduling {
  bool idle;  // the idle policy; otherwise the normal one
  int nice;
};

std::mutex g_priority_mutex;
bool g_class_known = false;
Scheduling g_class = {false, 0};

pid_t current_thread_id() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

int clamp_nice(int nice) {
  return nice < HIGHEST_NICE ? HIGHEST_NICE : nice > LOWEST_NICE ? LOWEST_NICE : nice;
}

// The class of a process that never set one: the scheduling it was started with.
void learn_class() {
  if (g_class_known) return;
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(current_thread_id()));
  g_class = {sched_getscheduler(0) == SCHED_IDLE, errno == 0 ? nice : 0};
  g_class_known = true;
}

// Leaves the idle policy before the nice value changes and enters it after, so that a failure
// leaves the thread as it was where it can.
bool apply_scheduling(pid_t thread, Scheduling wanted) {
  sched_param parameters = {};
  int policy = sched_getscheduler(thread);
  if (!wanted.idle && policy == SCHED_IDLE &&
      sched_setscheduler(thread, SCHED_OTHER, &parameters) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), wanted.nice) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  if (wanted.idle && policy != SCHED_IDLE &&
      sched_setscheduler(thread, SCHED_IDLE, &parameters) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  return true;
}

bool class_scheduling(uint32_t priority_class, Scheduling* out) {
  switch (priority_class) {
    case IDLE_PRIORITY_CLASS:
      *out = {true, LOWEST_NICE};
      return true;
    case NORMAL_PRIORITY_CLASS:
      *out = {false, 0};
      return true;
    case HIGH_PRIORITY_CLASS:
      *out = {false, -10};
      return true;
    case REALTIME_PRIORITY_CLASS:
      *out = {false, HIGHEST_NICE};
      return true;
    default:
      return false;
  }
}

struct ThreadStart {
  void (*body)(void*);
  void* argument;
};

void* thread_main(void* start) {
  ThreadStart copy = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  copy.body(copy.argument);
  return nullptr;
}

}  // namespace

void sleep_milliseconds(uint32_t milliseconds) {
  timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += milliseconds / 1000;
  until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
  if (until.tv_nsec >= 1000000000) {
    until.tv_nsec -= 1000000000;
    ++until.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool start_thread(void (*body)(void* argument), void* argument) {
  auto* start = new (std::nothrow) ThreadStart{body, argument};
  if (start == nullptr) {
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int result = pthread_create(&thread, &attributes, thread_main, start);
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (result == 0) return true;
  delete start;
  // Out of threads is out of resources, as the thread creation of Windows reports it.
  set_last_error(result == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : error_from_errno(result));
  return false;
}

bool set_priority_class(uint32_t priority_class) {
  Scheduling wanted;
  if (!class_scheduling(priority_class, &wanted)) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_priority_mutex);
  if (!apply_scheduling(current_thread_id(), wanted)) return false;
  // What the calling thread may take, its helpers may take too.
  pid_t helpers[16];
  int count = held_helper_ids(helpers, 16);
  for (int i = 0; i < count; ++i) apply_scheduling(helpers[i], wanted);
  g_class = wanted;
  g_class_known = true;
  return true;
}

bool set_current_thread_priority(int priority) {
  std::lock_guard<std::mutex> lock(g_priority_mutex);
  learn_class();
  Scheduling wanted;
  if (priority == THREAD_PRIORITY_TIME_CRITICAL) {
    wanted = {false, HIGHEST_NICE};
  } else if (priority == THREAD_PRIORITY_IDLE) {
    wanted = {true, LOWEST_NICE};
  } else if (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) {
    wanted = {g_class.idle, clamp_nice(g_class.nice - NICE_PER_STEP * priority)};
  } else {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  return apply_scheduling(current_thread_id(), wanted);
}

void raise_current_thread_to_highest() {
  pid_t self = current_thread_id();
  sched_param parameters = {};
  if (sched_getscheduler(0) == SCHED_IDLE) sched_setscheduler(0, SCHED_OTHER, &parameters);
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), HIGHEST_NICE) == 0) return;
  // Without the privilege, the soft nice limit says how far this user may go.
  rlimit limit;
  if (getrlimit(RLIMIT_NICE, &limit) != 0) return;
  rlim_t ceiling = limit.rlim_cur > 40 ? 40 : limit.rlim_cur;
  int allowed = clamp_nice(20 - static_cast<int>(ceiling));
  errno = 0;
  int current = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
  if (errno == 0 && allowed < current) setpriority(PRIO_PROCESS, static_cast<id_t>(self), allowed);
}
