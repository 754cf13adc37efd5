/*
 * Checks the process-wide services: the rebuilt command line, environment lookup, opening streams
 * and ending the process. The environment tests change real variables, so their fixture records
 * each old value and puts it back. Calls that end the process run in a forked child through
 * run_child, which hands the exit status and both output streams to the parent for checking.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "temp_folder.h"

namespace {

TEST(CommandLineTest, RebuildsTheWindowsCommandLine) {
  struct Row {
    std::vector<std::string> arguments;
    const char* line;
  };
  // Arguments with a blank or a tab are put in quotes, and an empty one becomes a pair of quotes
  // so that it is not lost. The arguments that begin with a slash keep their blanks bare, and one
  // that already has quotes gets no more.
  const Row rows[] = {
      {{"molquen", "/S", "*.txt"}, "molquen /S *.txt"},
      {{"molquen", "/(D S N)", "My Folder"}, "molquen /(D S N) \"My Folder\""},
      {{"molquen", "/[!\"a b\" c]"}, "molquen /[!\"a b\" c]"},
      {{"molquen", "tab\there"}, "molquen \"tab\there\""},
      {{"molquen", "\"quoted\""}, "molquen \"quoted\""},
      {{"molquen", ""}, "molquen \"\""},
      {{"molquen"}, "molquen"},
  };
  for (const Row& row : rows) {
    std::vector<char*> argv;
    for (const std::string& argument : row.arguments) {
      // The pointers lead into the strings of `rows`, which outlive both calls below; the cast is
      // there just to fit the usual argv type.
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    set_process_arguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_STREQ(command_line(), row.line);
  }
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentTest : public ::testing::Test {
 protected:
  void set(const char* name, const char* value) {
    const char* old = getenv(name);
    // `was_set` tells a variable that was missing from one that was empty, as both are saved with
    // an empty value.
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  void TearDown() override {
    // Goes backwards because a test may set one name twice, as with TEMP below: the value saved
    // first is the original and has to be written last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        setenv(it->name.c_str(), it->value.c_str(), 1);
      } else {
        unsetenv(it->name.c_str());
      }
    }
  }
  struct Saved {
    std::string name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(EnvironmentTest, PathIsShownWindowsShaped) {
  set("PATH", "/usr/local/bin:/bin::rel/dir");
  // Each entry is converted by itself: absolute ones gain the drive, "rel/dir" just changes its
  // separator, and the empty entry, which means the current folder on Unix, becomes ".".
  EXPECT_STREQ(environment_value("PATH"), "C:\\usr\\local\\bin;C:\\bin;.;rel\\dir");
  EXPECT_STREQ(environment_value("Path"), "C:\\usr\\local\\bin;C:\\bin;.;rel\\dir");
}

TEST_F(EnvironmentTest, WindowsVariablesAreDerivedWhenUnset) {
  set("USERPROFILE", nullptr);
  set("TEMP", nullptr);
  set("TMP", nullptr);
  set("USERNAME", nullptr);
  set("HOME", "/home/someone");
  set("TMPDIR", nullptr);
  set("USER", "someone");
  EXPECT_STREQ(environment_value("USERPROFILE"), "C:\\home\\someone");
  // With TMPDIR unset as well, the fallback is /tmp.
  EXPECT_STREQ(environment_value("TEMP"), "C:\\tmp");
  EXPECT_STREQ(environment_value("TMP"), "C:\\tmp");
  EXPECT_STREQ(environment_value("USERNAME"), "someone");
  set("TMPDIR", "/var/scratch");
  // The value follows TMPDIR at once, so a derived value must not be kept from the earlier call.
  EXPECT_STREQ(environment_value("TEMP"), "C:\\var\\scratch");
  set("TEMP", "D:\\mine");
  // A variable that is really set wins over the derived one.
  EXPECT_STREQ(environment_value("TEMP"), "D:\\mine");
}

TEST_F(EnvironmentTest, NamesMatchWithoutRegardToCase) {
  set("MOLQUEN_TEST_Value", "v");
  set("MOLQUEN_TEST_VALUE", nullptr);
  // The exact spelling was removed above, so the value can only come from the name in mixed case.
  EXPECT_STREQ(environment_value("MOLQUEN_TEST_VALUE"), "v");
  EXPECT_EQ(environment_value("MOLQUEN_TEST_NOT_SET"), nullptr);
}

TEST(FileStreamTest, OpensWindowsShapedPaths) {
  TempFolder folder;
  folder.write_file("data", "hello");
  FILE* stream = open_file_stream(folder.windows("data").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  char text[8] = {};
  EXPECT_EQ(fread(text, 1, 5, stream), 5u);
  fclose(stream);
  EXPECT_STREQ(text, "hello");

  EXPECT_EQ(open_file_stream(folder.windows("missing").c_str(), "r"), nullptr);
  EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
  // Mode "w" would create a missing file, so this fails because of the folder, hence the different
  // code.
  EXPECT_EQ(open_file_stream(folder.windows("nodir\\x").c_str(), "w"), nullptr);
  EXPECT_EQ(last_error(), ERROR_PATH_NOT_FOUND);
}

// Runs `body` in a child with standard output on a pipe; returns the exit status and fills
// `output` with what the child wrote to standard output, `errors` with standard error.
int run_child(void (*body)(const std::string&), const std::string& argument, std::string* output,
              std::string* errors) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    body(argument);
    // Reached only if `body` returns; 99 then shows that the call under test did not end the
    // process.
    _exit(99);
  }
  // The parent must close its own write ends, or the reads below would never see the end of the
  // pipes.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Standard output is read to its end before standard error, so a body has to keep its error text
  // within what a pipe can hold.
  char buffer[256];
  ssize_t got;
  while ((got = read(out_pipe[0], buffer, sizeof buffer)) > 0) output->append(buffer, got);
  while ((got = read(err_pipe[0], buffer, sizeof buffer)) > 0) errors->append(buffer, got);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, so the tests can tell it from a normal exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessEndTest, AbnormalTerminationEndsWithStatusThree) {
  std::string output, errors;
  // Being a plain function pointer, the body cannot capture anything; what it needs comes in
  // through the argument.
  int status = run_child([](const std::string&) { abnormal_termination(); }, "", &output, &errors);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(errors, "abnormal program termination\n");
}

TEST(ProcessEndTest, ExitFlushesRedirectedOutput) {
  TempFolder folder;
  std::string output, errors;
  int status = run_child(
      [](const std::string& target) {
        // Standard output is a pipe here and so fully buffered: this text is still waiting in
        // memory when the reopening below fails, and must not be lost.
        printf("before ");
        // This attempt has to fail and leave the old stream usable. The statuses 10 to 12 tell
        // which step went wrong.
        if (reopen_stdout("C:\\nosuch\\folder\\file", "w")) exit_process(10);
        if (last_error() != ERROR_PATH_NOT_FOUND) exit_process(11);
        printf("still here\n");
        if (!reopen_stdout(target.c_str(), "w")) exit_process(12);
        printf("into the file\n");
        // Nothing has flushed the line for the file yet, so it arrives there only if exit_process
        // flushes the streams.
        exit_process(7);
      },
      folder.windows("out.txt"), &output, &errors);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(output, "before still here\n");
  FILE* file = fopen(folder.native("out.txt").c_str(), "r");
  ASSERT_NE(file, nullptr);
  char text[64] = {};
  size_t got = fread(text, 1, sizeof text - 1, file);
  fclose(file);
  EXPECT_EQ(std::string(text, got), "into the file\n");
}

}  // namespace
