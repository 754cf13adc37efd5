// SuspendThread and ResumeThread of the main thread, by signals: the hold signal makes a thread
// wait inside its handler (sigsuspend) until the resume signal, wherever it was. The helpers
// that joined are held and resumed with the main thread, so that no work goes on while it is
// held. The handler touches only an atomic flag, so a thread can be held at any instruction,
// inside a lock or the allocator included: whoever waits for that lock waits for the resume.
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/posix/errno_map.h"
#include "platform/posix/held_threads.h"
#include "platform/posix/helper_clock.h"
#include "platform/threads.h"

namespace {

constexpr int MAX_HELPERS = 16;

struct Helper {
  pthread_t thread;
  pid_t id;
};

std::mutex g_hold_mutex;
bool g_prepared = false;
bool g_ended = false;
pthread_t g_main_thread;
Helper g_helpers[MAX_HELPERS];
int g_helper_count = 0;
std::atomic<bool> g_held{false};

int hold_signal() {
  return SIGRTMIN + 2;
}
int resume_signal() {
  return SIGRTMIN + 3;
}

// Waits with the mask the thread had, the resume signal let through: other signals keep their
// effect meanwhile (a termination signal still ends the process). A resume that comes before
// the wait stays pending (it is blocked in this handler) and ends the wait at once.
// The hold is measured with the helper clock (when one is set) for the thread's timers.
void on_hold(int, siginfo_t*, void* context) {
  int saved = errno;
  sigset_t wait_mask = static_cast<ucontext_t*>(context)->uc_sigmask;
  sigaddset(&wait_mask, hold_signal());
  sigdelset(&wait_mask, resume_signal());
  int64_t (*clock)() = g_helper_clock.load(std::memory_order_relaxed);
  int64_t start = clock ? clock() : 0;
  while (g_held.load(std::memory_order_acquire)) sigsuspend(&wait_mask);
  if (clock) g_thread_held_ticks = g_thread_held_ticks + (clock() - start);
  errno = saved;
}

void on_resume(int) {}

// A forked child has none of the parent's helpers: their thread records may even be reused for
// the child's own new threads, and a hold would then stop the thread that asked for it.
void forget_helpers_in_child() {
  g_helper_count = 0;
}

void signal_all_locked(int signal_number) {
  pthread_kill(g_main_thread, signal_number);
  for (int i = 0; i < g_helper_count; ++i) pthread_kill(g_helpers[i].thread, signal_number);
}

void unblock_hold_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, hold_signal());
  sigaddset(&set, resume_signal());
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void resume_locked() {
  if (!g_held.load(std::memory_order_relaxed)) return;
  g_held.store(false, std::memory_order_release);
  signal_all_locked(resume_signal());
}

}  // namespace

int held_helper_ids(pid_t* out, int capacity) {
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  int count = g_helper_count < capacity ? g_helper_count : capacity;
  for (int i = 0; i < count; ++i) out[i] = g_helpers[i].id;
  return count;
}

bool prepare_main_thread_hold() {
  struct sigaction hold = {};
  hold.sa_sigaction = on_hold;
  hold.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&hold.sa_mask);
  sigaddset(&hold.sa_mask, resume_signal());
  struct sigaction resume = {};
  resume.sa_handler = on_resume;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  if (sigaction(resume_signal(), &resume, nullptr) != 0 ||
      sigaction(hold_signal(), &hold, nullptr) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  unblock_hold_signals();
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  g_main_thread = pthread_self();
  g_prepared = true;
  return true;
}

void join_main_thread_hold() {
  static const bool fork_handled = pthread_atfork(nullptr, nullptr, forget_helpers_in_child) == 0;
  (void)fork_handled;
  {
    std::lock_guard<std::mutex> lock(g_hold_mutex);
    if (g_helper_count == MAX_HELPERS) return;
    g_helpers[g_helper_count++] = {pthread_self(), static_cast<pid_t>(syscall(SYS_gettid))};
    // A helper that starts while the main thread is held waits for the resume too: the signal
    // stays pending until the unblocking below.
    if (g_held.load(std::memory_order_relaxed)) pthread_kill(pthread_self(), hold_signal());
  }
  unblock_hold_signals();
}

void hold_main_thread() {
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  if (!g_prepared || g_ended || g_held.load(std::memory_order_relaxed)) return;
  g_held.store(true, std::memory_order_release);
  signal_all_locked(hold_signal());
}

void resume_main_thread() {
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  resume_locked();
}

void end_main_thread_holds() {
  std::lock_guard<std::mutex> lock(g_hold_mutex);
  g_ended = true;
  resume_locked();
}
