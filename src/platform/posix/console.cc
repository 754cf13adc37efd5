// The console on a terminal: its size from the terminal driver, colours as ANSI sequences,
// unechoed keys from /dev/tty, Ctrl-C on a thread of its own.
#include "platform/console.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/posix/signal_ending.h"
#include "platform/threads.h"

namespace {

constexpr uint16_t START_ATTRIBUTES = 0x07;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_EXTENDED = 224;  // the prefix of a cursor or function key

std::atomic<uint16_t> current_attributes{START_ATTRIBUTES};
std::atomic<void (*)()> interrupt_handler{nullptr};

// The ANSI colour number of the three colour bits of a console attribute (blue 1, green 2,
// red 4); ANSI numbers red 1, green 2, blue 4.
int ansi_colour(unsigned bits) {
  static const int ANSI_OF_CONSOLE[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ANSI_OF_CONSOLE[bits & 7];
}

// The signals that interrupt a run: Ctrl-C, and the requests to end it (kill, a closed terminal,
// Ctrl-backslash). A signal that the parent told us to ignore stays ignored (nohup, a background
// job).
const int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void interrupt_signal_set(sigset_t* set) {
  sigemptyset(set);
  for (int signal_number : INTERRUPT_SIGNALS) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(set, signal_number);
  }
}

// Each signal gives the terminal its modes back before the handler runs, so that a handler that
// waits or prints meets a terminal in its usual state. The handler of Ctrl-C may let the run go
// on; after any other signal the process ends by it.
void interrupt_loop(sigset_t set) {
  for (;;) {
    int signal_number = 0;
    if (sigwait(&set, &signal_number) != 0) continue;
    hold_terminal_mode();
    set_ending_signal(signal_number);
    void (*handler)() = interrupt_handler.load();
    // A run held by a duty cycle must react now: the handler may need what the held thread
    // holds (the console lock, a stream).
    if (handler != nullptr || signal_number != SIGINT) end_main_thread_holds();
    if (handler != nullptr) handler();
    if (signal_number != SIGINT) end_by_signal(signal_number);
    set_ending_signal(0);
    release_terminal_mode();
  }
}

// Reads the bytes that already wait on `fd` without blocking; returns how many there were.
int drain_pending(int fd, struct termios* mode) {
  mode->c_cc[VMIN] = 0;
  mode->c_cc[VTIME] = 0;
  change_terminal_mode(mode);
  int count = 0;
  unsigned char byte;
  while (read(fd, &byte, 1) == 1) ++count;
  return count;
}

}  // namespace

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool stream_is_terminal(FILE* stream) {
  return stream != nullptr && isatty(fileno(stream)) == 1;
}

bool console_screen_info(ConsoleInfo* info) {
  struct winsize size;
  if (!stdout_is_terminal() || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    set_last_error(ERROR_INVALID_HANDLE);
    return false;
  }
  // A terminal that does not know its size (ws_col 0) gets the classic 80 by 25.
  int columns = size.ws_col > 0 ? size.ws_col : 80;
  int rows = size.ws_row > 0 ? size.ws_row : 25;
  info->buffer_width = columns;
  info->buffer_height = rows;
  info->window_left = 0;
  info->window_top = 0;
  info->window_right = columns - 1;
  info->window_bottom = rows - 1;
  info->attributes = current_attributes.load();
  return true;
}

size_t ansi_sequence(uint16_t attributes, char* out, size_t size) {
  char text[32];
  int length;
  if (attributes == START_ATTRIBUTES) {
    length = snprintf(text, sizeof text, "\x1b[0m");
  } else {
    unsigned foreground = attributes & 0x0F;
    unsigned background = (attributes >> 4) & 0x0F;
    length = snprintf(text, sizeof text, "\x1b[%s;%d;%dm", (foreground & 8) ? "1" : "22",
                      30 + ansi_colour(foreground),
                      ((background & 8) ? 100 : 40) + ansi_colour(background));
  }
  if (size > 0) snprintf(out, size, "%s", text);
  return static_cast<size_t>(length);
}

void set_console_attributes(FILE* stream, uint16_t attributes) {
  char sequence[32];
  ansi_sequence(attributes, sequence, sizeof sequence);
  fputs(sequence, stream);
  current_attributes.store(attributes);
}

int read_key_unechoed() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return -1;
  }
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  enter_terminal_mode(fd, &saved, &raw);
  unsigned char byte = 0;
  ssize_t got;
  do {
    got = read(fd, &byte, 1);
  } while (got < 0 && errno == EINTR);
  int key = got == 1 ? byte : -1;
  if (key == '\n' || key == '\r') key = KEY_ENTER;
  // A cursor or function key arrives as ESC and more bytes at once; a lone ESC is the key.
  if (key == KEY_ESCAPE && drain_pending(fd, &raw) > 0) key = KEY_EXTENDED;
  restore_terminal_mode();
  close(fd);
  return key;
}

void note_interrupt_key() {
  struct sigaction current;
  // Where Ctrl-C is ignored (a job started in the background), the key ends the run by status.
  if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
    set_ending_signal(SIGINT);
}

bool install_interrupt_handler(void (*handler)()) {
  static std::atomic<bool> started{false};
  static sigset_t set;
  interrupt_signal_set(&set);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
    set_last_error(ERROR_INVALID_FUNCTION);
    return false;
  }
  interrupt_handler.store(handler);
  if (started.exchange(true)) return true;
  // The thread inherits the blocked mask; sigwait takes the signal from the pending set.
  pthread_t thread;
  auto start = [](void*) -> void* {
    interrupt_loop(set);
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, start, nullptr) != 0) {
    started.store(false);
    set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  pthread_detach(thread);
  return true;
}

bool debugger_present() {
  FILE* status = fopen("/proc/self/status", "re");
  if (status == nullptr) return false;
  char line[256];
  long tracer = 0;
  while (fgets(line, sizeof line, status) != nullptr) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      tracer = strtol(line + 10, nullptr, 10);
      break;
    }
  }
  fclose(status);
  return tracer != 0;
}
