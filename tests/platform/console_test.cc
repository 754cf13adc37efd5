/*
 * Checks the console layer: colour sequences, terminal size, raw key reading, and what interrupts
 * do to a process. Whatever needs a terminal of its own, changes signal handling or ends the
 * process runs in a forked child, which reports through its exit status or the signal that ended
 * it, since a failed expectation there would not reach the parent. An alarm in the children that
 * could hang turns a hang into a failure.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/errors.h"
#include "platform/process.h"

namespace {

TEST(AnsiSequenceTest, ConsoleColoursBecomeSgrSequences) {
  struct Row {
    uint16_t attributes;
    const char* sequence;
  };
  // The low four bits are the text colour and the high four the background. Windows counts blue as
  // 1 and red as 4, SGR the other way round, so 0x01 gives 34 and 0x04 gives 31. The bright bit of
  // the text becomes 1 or 22; that of the background moves 47 to 107. In 0x4F, F gives 1;37 and 4
  // gives 41. 0x07 as a whole is the plain reset, while 0x17 spells its 7 out as 22;37.
  const Row rows[] = {
      {0x07, "\x1b[0m"},        {0x4F, "\x1b[1;37;41m"},   {0x0E, "\x1b[1;33;40m"},
      {0x01, "\x1b[22;34;40m"}, {0x02, "\x1b[22;32;40m"},  {0x03, "\x1b[22;36;40m"},
      {0x04, "\x1b[22;31;40m"}, {0x05, "\x1b[22;35;40m"},  {0x06, "\x1b[22;33;40m"},
      {0x00, "\x1b[22;30;40m"}, {0x08, "\x1b[1;30;40m"},   {0x1F, "\x1b[1;37;44m"},
      {0x70, "\x1b[22;30;47m"}, {0xF0, "\x1b[22;30;107m"}, {0x2A, "\x1b[1;32;42m"},
      {0x17, "\x1b[22;37;44m"},
  };
  for (const Row& row : rows) {
    char out[32];
    size_t length = ansi_sequence(row.attributes, out, sizeof out);
    EXPECT_STREQ(out, row.sequence) << std::hex << row.attributes;
    EXPECT_EQ(length, strlen(row.sequence));
  }
  char small[4];
  // The return value is the full length, 10, even when the text is cut: four bytes hold three
  // characters and the terminating zero.
  EXPECT_EQ(ansi_sequence(0x4F, small, sizeof small), 10u);
  EXPECT_STREQ(small, "\x1b[1");
}

TEST(ConsoleTest, SetAttributesWritesTheSequenceToTheStream) {
  FILE* stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  set_console_attributes(stream, 0x4F);
  set_console_attributes(stream, 0x07);
  // Switching the stream from writing to reading requires a reposition, which also flushes what
  // was written.
  rewind(stream);
  char text[64] = {};
  size_t got = fread(text, 1, sizeof text - 1, stream);
  fclose(stream);
  EXPECT_EQ(std::string(text, got), "\x1b[1;37;41m\x1b[0m");
}

// Runs `body` in a child process with a pseudo-terminal of 100 by 30 as its terminal and
// standard output; `typed` is written to the terminal. Returns the child's exit status.
int run_in_terminal(int (*body)(), const char* typed) {
  struct winsize size = {};
  size.ws_col = 100;
  size.ws_row = 30;
  int master = -1;
  // The child gets the new terminal as standard input, output and error, and as its controlling
  // terminal.
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    alarm(10);
    // Leaves without running the exit handlers or flushing the buffers copied from the parent. An
    // exit status keeps eight bits, so the body must return 0 to 255.
    _exit(body());
  }
  if (child < 0) return -1;
  if (typed != nullptr) {
    // Type only once the child reads raw, so that Ctrl-C is a key and not a signal.
    struct termios mode;
    // Waits up to about five seconds, well within the child's alarm, then types anyway.
    for (int tries = 0; tries < 5000; ++tries) {
      if (tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0) break;
      usleep(1000);
    }
    ssize_t written = write(master, typed, strlen(typed));
    (void)written;
  }
  // Drain what the child writes so that it never blocks on a full terminal.
  char buffer[256];
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    // Blocks until the child writes or the terminal closes. Once the child's side is closed the
    // read fails, and the blocking wait then collects the status.
    if (read(master, buffer, sizeof buffer) <= 0) {
      waitpid(child, &status, 0);
      break;
    }
  }
  close(master);
  // A child ended by a signal, such as its alarm, gives -1, which no test expects as a result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsoleTest, TerminalSizeIsTheWindow) {
  int status = run_in_terminal(
      [] {
        ConsoleInfo info;
        if (!stdout_is_terminal() || !console_screen_info(&info)) return 1;
        // The right and bottom edges are inclusive: 100 columns end at 99 and 30 rows at 29.
        bool right = info.buffer_width == 100 && info.buffer_height == 30 &&
                     info.window_left == 0 && info.window_top == 0 && info.window_right == 99 &&
                     info.window_bottom == 29 && info.attributes == 0x07;
        return right ? 0 : 2;
      },
      nullptr);
  EXPECT_EQ(status, 0);
}

TEST(ConsoleTest, NoConsoleWithoutATerminal) {
  pid_t child = fork();
  if (child == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDOUT_FILENO);
    // Succeeds because a freshly forked child does not lead a process group.
    setsid();  // no controlling terminal either
    ConsoleInfo info;
    bool no_console = !stdout_is_terminal() && !console_screen_info(&info) &&
                      last_error() == ERROR_INVALID_HANDLE;
    _exit(no_console && read_key_unechoed() == -1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Returns the key as the exit status, with 255 for an unreadable mode and 254 for one that was not
// put back; the keys in the table stay below both. Echo, line mode and signal keys must all be on
// again.
int read_key_and_check_mode() {
  int key = read_key_unechoed();
  struct termios mode;
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return 255;
  bool restored = (mode.c_lflag & ECHO) && (mode.c_lflag & ICANON) && (mode.c_lflag & ISIG);
  return restored ? key : 254;
}

TEST(ConsoleTest, KeysArriveRawAndTheModeComesBack) {
  struct Row {
    const char* typed;
    int key;
  };
  // Carriage return and line feed both arrive as 13, and Ctrl-C arrives as the key 3 instead of
  // ending the child.
  const Row rows[] = {
      {"x", 'x'}, {"\r", 13}, {"\n", 13}, {"\x03", 3}, {"\x1b", 27},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(run_in_terminal(read_key_and_check_mode, row.typed), row.key)
        << static_cast<int>(row.typed[0]);
  }
}

// Global because the handler is a lambda without captures and must still reach the pipe.
int pipe_ends[2];

TEST(ConsoleTest, InterruptRunsTheHandlerOnItsOwnThread) {
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t child = fork();
  if (child == 0) {
    alarm(10);
    bool installed = install_interrupt_handler([] {
      char byte = 'i';
      ssize_t written = write(pipe_ends[1], &byte, 1);
      (void)written;
    });
    if (!installed) _exit(1);
    // Twice, one after the other: the thread keeps waiting after the first press.
    for (int press = 0; press < 2; ++press) {
      kill(getpid(), SIGINT);
      char byte;
      // Waits until the handler has run before the next press; two SIGINT sent at once could merge
      // into one, as pending signals of this kind are not queued.
      if (read(pipe_ends[0], &byte, 1) != 1) _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// After an interrupt the process ends by its signal, whichever way it ends; a signal that the
// parent ignored stays ignored and the process ends by its status.
TEST(ConsoleTest, AnInterruptEndsTheProcessByItsSignal) {
  struct Row {
    const char* what;
    int ignored;  // a signal ignored before the handler is installed, or 0
    void (*body)();
    int signal;  // the signal that ends the child, or 0 for its exit status 7
  };
  const Row rows[] = {
      {"Ctrl-C as a key, then the exit", 0,
       [] {
         note_interrupt_key();
         exit_process(7);
       },
       SIGINT},
      {"Ctrl-C as a key, then the abnormal termination", 0,
       [] {
         note_interrupt_key();
         abnormal_termination();
       },
       SIGINT},
      {"Ctrl-C as a key while SIGINT is ignored", SIGINT,
       [] {
         note_interrupt_key();
         exit_process(7);
       },
       0},
      {"SIGTERM with a handler that returns", 0,
       [] {
         kill(getpid(), SIGTERM);
         pause();
       },
       SIGTERM},
      {"SIGHUP while it is ignored", SIGHUP,
       [] {
         kill(getpid(), SIGHUP);
         exit_process(7);
       },
       0},
  };
  for (const Row& row : rows) {
    pid_t child = fork();
    if (child == 0) {
      alarm(10);
      int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDERR_FILENO);
      // The signal must be ignored before the handler is installed, as the rows test that the
      // installation respects what it finds.
      if (row.ignored) signal(row.ignored, SIG_IGN);
      if (!install_interrupt_handler([] {})) _exit(1);
      row.body();
      // Reached only if the body returns, which makes the row fail with status 2.
      _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child stopped by its alarm fails either way: SIGALRM is not a signal that a row expects,
    // nor is it an exit.
    if (row.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal)
          << row.what << " " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << row.what << " " << status;
    }
  }
}

}  // namespace
