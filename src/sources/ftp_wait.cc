#include "sources/ftp_wait.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/memory.h"
#include "platform/status_line.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the main thread, which posts, and the wait thread, which draws. A call in
// progress is shown once the delay has passed; when the last call ends, the line stays until
// it has been up for the minimum time, and then nothing is shown until a new call starts.
struct WaitState {
  std::mutex lock;
  std::condition_variable changed;
  bool running = false;
  bool stopping = false;
  bool stopped = false;
  bool in_call = false;
  unsigned call_number = 0;  // counts the calls, so that the thread sees one that ended quickly
  Clock::time_point call_started;
  bool shown = false;
  Clock::time_point shown_at;
  char* message = nullptr;  // the text, grown in steps of 260 bytes (counted memory)
  size_t message_size = 0;
  FILE* stream = nullptr;
};
// Never destroyed: a run that ends on another path (a usage error in pass 2, the line limit)
// exits while the thread still waits on it.
WaitState& g_wait = *new WaitState;
std::atomic<bool> g_line_up{false};

// The message as one line: its line feeds become " - ", a trailing one is dropped.
void show_line() {
  char line[300];
  size_t used = 0;
  for (const char* p = g_wait.message; p && *p && used + 4 < sizeof line; ++p) {
    if (*p == '\n') {
      if (p[1] == '\0') break;
      line[used++] = ' ';
      line[used++] = '-';
      line[used++] = ' ';
    } else {
      line[used++] = *p;
    }
  }
  line[used] = '\0';
  status_line_show(g_wait.stream, line);
  g_wait.shown = true;
  g_wait.shown_at = Clock::now();
  g_line_up = true;
}

void hide_line() {
  if (!g_wait.shown) return;
  status_line_clear(g_wait.stream);
  g_wait.shown = false;
  g_line_up = false;
}

void wait_window_thread() {
  std::unique_lock<std::mutex> hold(g_wait.lock);
  auto delay = std::chrono::milliseconds(g_settings.ftp_wait_delay_ms);
  auto minimum = std::chrono::milliseconds(WAIT_MINIMUM_SHOWN_MS);
  while (!g_wait.stopping) {
    if (g_wait.in_call && !g_wait.shown) {
      unsigned call = g_wait.call_number;
      Clock::time_point due = g_wait.call_started + delay;
      g_wait.changed.wait_until(hold, due, [&] {
        return g_wait.stopping || !g_wait.in_call || g_wait.call_number != call;
      });
      if (!g_wait.stopping && g_wait.in_call && g_wait.call_number == call && Clock::now() >= due)
        show_line();
    } else if (g_wait.in_call) {
      unsigned call = g_wait.call_number;
      g_wait.changed.wait(hold, [&] {
        return g_wait.stopping || !g_wait.in_call || g_wait.call_number != call || !g_wait.shown;
      });
    } else if (g_wait.shown) {
      Clock::time_point due = g_wait.shown_at + minimum;
      g_wait.changed.wait_until(hold, due, [&] { return g_wait.stopping || g_wait.in_call; });
      if (!g_wait.in_call && Clock::now() >= due) hide_line();
    } else {
      g_wait.changed.wait(hold, [&] { return g_wait.stopping || g_wait.in_call; });
    }
  }
  hide_line();
  g_wait.stopped = true;
  g_wait.changed.notify_all();
}

// Rows and messages need the line for themselves: a line still up for its minimum time after
// its call ended goes away before anything else is printed.
void before_output_line() {
  if (!g_line_up) return;
  std::lock_guard<std::mutex> hold(g_wait.lock);
  if (!g_wait.in_call) hide_line();
  g_wait.changed.notify_all();
}

// Formats into the message buffer, growing it by 260 bytes until the text fits. False, with
// the previous text kept, when it cannot grow.
bool format_message(const char* format, va_list args) {
  for (;;) {
    if (g_wait.message_size) {
      va_list copy;
      va_copy(copy, args);
      int n = std::vsnprintf(g_wait.message, g_wait.message_size, format, copy);
      va_end(copy);
      if (n >= 0 && static_cast<size_t>(n) < g_wait.message_size) return true;
    }
    void* grown = counted_realloc(g_wait.message, g_wait.message_size + 260);
    if (!grown) return false;
    g_wait.message = static_cast<char*>(grown);
    g_wait.message_size += 260;
  }
}

}  // namespace

void start_wait_window() {
  if (!g_settings.ftp_wait_boxes || g_wait.running) return;
  FILE* stream = message_stream();
  if (!stream_is_terminal(stream)) return;
  g_wait.stream = stream;
  g_wait.running = true;
  set_before_line_hook(before_output_line);
  std::thread(wait_window_thread).detach();
}

void post_wait_message(const char* format, ...) {
  if (!g_wait.running) return;
  std::lock_guard<std::mutex> hold(g_wait.lock);
  if (!format) {
    g_wait.in_call = false;
  } else {
    va_list args;
    va_start(args, format);
    bool formatted = format_message(format, args);
    va_end(args);
    if (!formatted) return;
    g_wait.in_call = true;
    ++g_wait.call_number;
    g_wait.call_started = Clock::now();
  }
  g_wait.changed.notify_all();
}

void stop_wait_window() {
  if (!g_wait.running) return;
  {
    std::unique_lock<std::mutex> hold(g_wait.lock);
    g_wait.stopping = true;
    g_wait.changed.notify_all();
    g_wait.changed.wait(hold, [] { return g_wait.stopped; });
  }
  g_wait.running = false;
  set_before_line_hook(nullptr);
  counted_free(g_wait.message);
  g_wait.message = nullptr;
  g_wait.message_size = 0;
}
