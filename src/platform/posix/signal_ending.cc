/*
 * One mutex guards the saved mode, its descriptor and both flags, so that threads can switch and
 * restore the terminal in turn. Entering a mode fills the record and restoring uses it up. The
 * ending signal is a separate atomic, read without the lock.
 */
#include "platform/posix/signal_ending.h"

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_mode_lock;
bool g_mode_recorded = false;
bool g_mode_held = false;  // an interrupt is being handled
int g_mode_fd = -1;
struct termios g_saved_mode;

std::atomic<int> g_ending_signal{0};

}  // namespace

bool enter_terminal_mode(int fd, const void* saved, const void* mode) {
  std::lock_guard<std::mutex> hold(g_mode_lock);
  if (g_mode_held) return false;
  // A second call with no restore between replaces the recorded mode and descriptor.
  std::memcpy(&g_saved_mode, saved, sizeof g_saved_mode);
  g_mode_fd = fd;
  g_mode_recorded = true;
  tcsetattr(fd, TCSANOW, static_cast<const struct termios*>(mode));
  return true;
}

void change_terminal_mode(const void* mode) {
  std::lock_guard<std::mutex> hold(g_mode_lock);
  if (g_mode_recorded && !g_mode_held)
    tcsetattr(g_mode_fd, TCSANOW, static_cast<const struct termios*>(mode));
}

void restore_terminal_mode() {
  std::lock_guard<std::mutex> hold(g_mode_lock);
  if (!g_mode_recorded) return;
  // Cleared whatever tcsetattr returns: a failed restore is not tried again.
  g_mode_recorded = false;
  tcsetattr(g_mode_fd, TCSANOW, &g_saved_mode);
}

void hold_terminal_mode() {
  // Called before locking, since it takes the same non-recursive mutex.
  restore_terminal_mode();
  std::lock_guard<std::mutex> hold(g_mode_lock);
  g_mode_held = true;
}

void release_terminal_mode() {
  std::lock_guard<std::mutex> hold(g_mode_lock);
  g_mode_held = false;
}

int ending_signal() {
  return g_ending_signal.load();
}

void set_ending_signal(int signal_number) {
  g_ending_signal.store(signal_number);
}

void end_by_signal(int signal_number) {
  restore_terminal_mode();
  struct sigaction action = {};
  // With a handler or SIG_IGN still installed, raise() would return instead of ending the process.
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  // raise() sends the signal to this thread alone, which no sigwait elsewhere can take.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  // SIGINT (2) would give status 130.
  _exit(128 + signal_number);
}
