/*
 * Starts a program as a child process, over pipes or on a pseudo terminal, and builds the
 * temporary file tree such runs work on. Both kinds of run prepare a Launch, fork, wait for the
 * child's start report and then let one loop collect output until the child has ended or the
 * deadline kills it. A Fixture creates entries at once but records times and folder modes, and
 * applies them again before each of its runs, because creating entries changes folder times and
 * locked folders would block later entries. Failures to start land in the result's error text,
 * while fixture failures also fail the running test.
 */
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so call it before another system call can overwrite the value.
std::string sys_error(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The pointers lead into the strings of v, which must outlive the result and stay unchanged. The
// closing null is the end mark execve needs.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Applies the changes over the default environment and returns "NAME=value" entries.
std::vector<std::string> build_env(const EnvChanges& changes) {
  // Later entries win: an earlier one of the same name is erased first, and a change without a
  // value just removes the name. With HOME=/a, then HOME=/b, only HOME=/b is left.
  EnvChanges all = default_env();
  all.insert(all.end(), changes.begin(), changes.end());
  std::vector<std::pair<std::string, std::string>> env;
  for (const auto& c : all) {
    std::erase_if(env, [&](const auto& e) { return e.first == c.name; });
    if (c.value) env.emplace_back(c.name, *c.value);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// Everything the child needs, prepared before fork so the child only makes system calls.
struct Launch {
  // argv and envp point into argv_s and env_s, so these must not change once the constructor is
  // done. Pass a Launch by reference, since a copy would share its pointers and pipe ends.
  std::vector<std::string> argv_s, env_s;
  std::vector<char*> argv, envp;
  std::string cwd;
  int open_files_limit;
  bool as_nobody;
  int run_as_uid;
  int report[2] = {-1, -1};  // close-on-exec pipe carrying a failed chdir or exec's errno

  Launch(const std::string& program, const std::vector<std::string>& args, const RunOptions& o)
      : env_s(build_env(o.env)),
        cwd(o.cwd),
        open_files_limit(o.open_files_limit),
        as_nobody(o.as_nobody),
        run_as_uid(o.run_as_uid) {
    argv_s.push_back(program);
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    argv = c_strings(argv_s);
    envp = c_strings(env_s);
  }
  ~Launch() {
    for (int fd : report)
      if (fd >= 0) close(fd);
  }
};

// The child's descriptor limit and user: 0, or the errno of the call that failed.
int limit_child(const Launch& l) {
  if (l.open_files_limit > 0) {
    auto n = static_cast<rlim_t>(l.open_files_limit);
    // Soft and hard limit are both lowered, so a program without privileges cannot raise its limit
    // again. A limit of 0 or less leaves the inherited one.
    struct rlimit limit = {n, n};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return errno;
  }
  constexpr gid_t NOBODY = 65534;
  // Groups go first and the user last, because after setuid the process may no longer change its
  // groups. Without root the request has no effect and the child keeps the current user.
  if (l.as_nobody && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
    return errno;
  return 0;
}

// Runs in the forked child and never returns: either execve replaces the process or an error code
// goes through the report pipe.
[[noreturn]] void exec_child(Launch& l) {
  sigset_t none;
  sigemptyset(&none);
  // Blocked and ignored signals survive exec. The mask is emptied and SIGPIPE, which run_program
  // ignores in the parent, gets its default action back, so the program starts with ordinary
  // signal handling.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  int code = limit_child(l);
  if (code != 0) {
    // reported as a failed start, like a failed exec
  } else if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0) {
    // A negative code marks a failed chdir and a positive one any other failure; started() tells
    // them apart by the sign. The folder is entered after the switch to nobody but before the
    // switch to run_as_uid, so only in the first case must the new user have access to it.
    code = -errno;
  } else if (l.run_as_uid >= 0 &&
             (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(l.run_as_uid)) != 0 ||
              setuid(static_cast<uid_t>(l.run_as_uid)) != 0)) {
    code = errno;
  } else {
    execve(l.argv[0], l.argv.data(), l.envp.data());
    code = errno;
  }
  ssize_t ignored = write(l.report[1], &code, sizeof code);
  (void)ignored;
  // _exit skips the exit handlers and stdio buffers copied from the test process, which would
  // otherwise run or be written twice.
  _exit(127);
}

// Reads the child's start report; fills r.error and reaps the child when it failed to start.
bool started(Launch& l, pid_t pid, RunResult& r) {
  // The parent's copy of the write end must go, or the read below would never see the end of the
  // pipe. The -1 keeps the destructor from closing the number again.
  close(l.report[1]);
  l.report[1] = -1;
  int code = 0;
  ssize_t n;
  while ((n = read(l.report[0], &code, sizeof code)) < 0 && errno == EINTR) {
  }
  // A successful exec closes the pipe without writing, so the read gives 0 bytes. Only a complete
  // int means that the start failed.
  if (n != sizeof code) return true;
  r.error = (code < 0 ? "cannot enter " + r.cwd : "cannot execute " + r.program) + ": " +
            std::strerror(code < 0 ? -code : code);
  waitpid(pid, nullptr, 0);
  return false;
}

// The descriptor belongs to pump, which closes it; the text is appended to sink.
struct Channel {
  int fd;
  std::string* sink;
};

// Moves data until every channel is closed and the child is reaped, or kills the child's
// process group at the deadline. `input` goes to in_fd (closed when written); `on_output` runs
// after every read.
void pump(pid_t pid, std::vector<Channel> reads, int in_fd, std::string_view input,
          Clock::time_point deadline, RunResult& r, const std::function<void()>& on_output) {
  // The loop needs both ends: a reaped child may have left output in the pipes, and a closed
  // output does not mean the child has exited. A descendant that holds the output open keeps the
  // loop going until the deadline.
  bool reaped = false;
  int wstatus = 0;
  size_t written = 0;
  // With no input the pipe is closed at once, so a child that reads its standard input sees the
  // end instead of waiting.
  if (in_fd >= 0 && input.empty()) close(in_fd), in_fd = -1;
  // Called once before any output, so a key that waits for an empty text is sent right away.
  if (on_output) on_output();
  while (!reaped || !reads.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      // The negative number addresses the whole process group, which exists because the child
      // leads its own session in both kinds of run.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    std::vector<pollfd> fds;
    for (const auto& c : reads) fds.push_back({c.fd, POLLIN, 0});
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    // Once all outputs are closed, only the exit is awaited and is checked every 10 ms. Otherwise
    // poll waits 100 ms at most, so the deadline and the child are looked at regularly even in
    // silence.
    int wait_ms = reads.empty() ? 10 : static_cast<int>(std::min<int64_t>(left.count(), 100));
    if (poll(fds.data(), fds.size(), wait_ms) < 0 && errno != EINTR) break;
    // Counts down so that an erase shifts only channels already handled, and fds[i] still belongs
    // to reads[i].
    for (size_t i = reads.size(); i-- > 0;) {
      if (!fds[i].revents) continue;
      char buf[65536];
      ssize_t n = read(reads[i].fd, buf, sizeof buf);
      if (n > 0) {
        reads[i].sink->append(buf, n);
        if (on_output) on_output();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {  // a pty master gives EIO
        close(reads[i].fd);
        reads.erase(reads.begin() + i);
      }
    }
    // in_fd was added last, so its entry is the back of fds even after channels were erased from
    // reads.
    if (in_fd >= 0 && fds.back().revents) {
      ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += n;
      // Closing after the last byte gives the child its end of input. A child that closed its
      // input early causes EPIPE, which only ends the writing.
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size())
        close(in_fd), in_fd = -1;
    }
    if (!reaped && waitpid(pid, &wstatus, WNOHANG) == pid) reaped = true;
  }
  for (const auto& c : reads) close(c.fd);
  if (in_fd >= 0) close(in_fd);
  if (!reaped) waitpid(pid, &wstatus, 0);
  // Just one of the two is set: an exit code, or the signal that ended the child, such as SIGKILL
  // after a timeout.
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
}

void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Restores owner access below `p` so that removal can walk every folder.
void make_removable(const std::filesystem::path& p) {
  std::error_code ec;
  ::chmod(p.c_str(), 0700);
  // Links to folders are not followed, so nothing outside the tree has its mode changed. The
  // folder itself was opened up first, as it could not be listed otherwise.
  for (const auto& e : std::filesystem::directory_iterator(p, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec)) make_removable(e.path());
}

}  // namespace

// ---- Runs ---------------------------------------------------------------------------------------

const std::string& molquen_binary() {
  // Looked up once per process; an empty variable counts as unset and gives the built-in path.
  static const std::string path = [] {
    const char* v = std::getenv("MOLQUEN_TEST_BINARY");
    return std::string(v && *v ? v : MOLQUEN_BINARY);
  }();
  return path;
}

// The child gets these four variables and the changes of the run, nothing else from the test's
// environment. The fixed zone and locale keep dates and texts the same on every machine.
EnvChanges default_env() {
  const char* path = std::getenv("PATH");
  const char* home = std::getenv("HOME");
  return {{"PATH", path ? path : "/usr/local/bin:/usr/bin:/bin"},
          {"HOME", home ? home : "/"},
          {"TZ", "UTC"},
          {"LC_ALL", "C"}};
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& opts) {
  RunResult r;
  r.program = program, r.args = args, r.cwd = opts.cwd;
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
  Launch l(program, args, opts);
  // All pipes are close-on-exec, while the copies made by dup2 are not, so the program inherits
  // just descriptors 0, 1 and 2 from them.
  int in[2], out[2], err[2];
  if (pipe2(l.report, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return r.error = "pipe", r;
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r.error = "pipe", r;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // own process group, and no controlling terminal to prompt on
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    exec_child(l);
  }
  // If the parent kept the child's ends, out and err would never report their end and every run
  // would last until the deadline.
  for (int fd : {in[0], out[1], err[1]}) close(fd);
  if (pid < 0) {
    r.error = sys_error("fork");
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return r;
  }
  if (!started(l, pid, r)) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return r;
  }
  // Non-blocking ends prevent a deadlock in which the test is stuck writing input while the child
  // is stuck writing output nobody reads. The child's own ends stay blocking.
  for (int fd : {in[1], out[0], err[0]}) set_nonblocking(fd);
  auto deadline = Clock::now() + std::chrono::milliseconds(opts.timeout_ms);
  pump(pid, {{out[0], &r.out}, {err[0], &r.err}}, in[1], opts.stdin_text, deadline, r, {});
  return r;
}

PtyRun run_pty_program(const std::string& program, const std::vector<std::string>& args, int rows,
                       int cols, const std::vector<Key>& keys, const RunOptions& opts) {
  PtyRun r;
  r.program = program, r.args = args, r.cwd = opts.cwd;
  r.rows = rows;
  r.cols = cols;
  Launch l(program, args, opts);
  if (pipe2(l.report, O_CLOEXEC) != 0) return r.error = "pipe", r;
  winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int master = -1;
  // The terminal carries standard output and error together, so both arrive in r.out and r.err
  // stays empty.
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    ioctl(0, TIOCSWINSZ, &ws);
    exec_child(l);
  }
  if (pid < 0) return r.error = sys_error("forkpty"), r;
  if (!started(l, pid, r)) return close(master), r;
  set_nonblocking(master);
  auto deadline = Clock::now() + std::chrono::milliseconds(opts.timeout_ms);
  size_t search_from = 0;
  // Sends the keys in order, each after its text has appeared beyond the previous match. If two
  // keys wait for "> " and the output is "> > ", the first matches at 0 and moves the search to 2,
  // where the second matches. A key with a signal sends that instead of text.
  auto type_keys = [&] {
    while (r.keys_sent < keys.size()) {
      const Key& k = keys[r.keys_sent];
      size_t at = r.out.find(k.wait_for, search_from);
      if (at == std::string::npos) return;
      search_from = at + k.wait_for.size();
      if (k.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(k.delay_ms));
      if (k.signal != 0) {
        kill(pid, k.signal);
        ++r.keys_sent;
        continue;
      }
      // The terminal may take only part of the text or none for now; the loop then pauses 5 ms and
      // goes on, until the deadline at the latest.
      for (size_t done = 0; done < k.send.size() && Clock::now() < deadline;) {
        ssize_t n = write(master, k.send.data() + done, k.send.size() - done);
        if (n > 0)
          done += n;
        else if (errno != EINTR && errno != EAGAIN)
          return;
        else
          poll(nullptr, 0, 5);
      }
      ++r.keys_sent;
    }
  };
  // The master keeps the pair open, so the modes the program left behind can still be read.
  int kept = dup(master);
  // pump closes master when it is done, which is why the duplicate is needed. It gets no input
  // descriptor, since type_keys writes to the master itself.
  pump(pid, {{master, &r.out}}, -1, {}, deadline, r, type_keys);
  termios mode;
  if (kept >= 0 && tcgetattr(kept, &mode) == 0) {
    r.modes_read = true;
    r.echo = mode.c_lflag & ECHO;
    r.canonical = mode.c_lflag & ICANON;
    r.signal_keys = mode.c_lflag & ISIG;
  }
  if (kept >= 0) close(kept);
  return r;
}

// ---- Fixture ------------------------------------------------------------------------------------

Fixture::Fixture() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/molquen-e2e-XXXXXX";
  char* made = mkdtemp(tmpl.data());
  // Resolves links in the temporary folder's path, so that it equals the path a program finds for
  // its working directory.
  char* real = made ? realpath(made, nullptr) : nullptr;
  if (!real) {
    fail(sys_error("mkdtemp " + tmpl));
    return;
  }
  base_ = real;
  std::free(real);
  root_ = base_ + "/tree";
  home_ = base_ + "/home";
  if (mkdir(root_.c_str(), 0755) != 0 || mkdir(home_.c_str(), 0755) != 0)
    fail(sys_error("mkdir " + root_));
}

Fixture::~Fixture() {
  if (base_.empty()) return;
  // The mere presence of the variable keeps the tree, whatever its value.
  if (std::getenv("MOLQUEN_KEEP_FIXTURES")) {
    std::cerr << "[ fixture  ] kept " << base_ << "\n";
    return;
  }
  make_removable(base_);
  std::error_code ec;
  std::filesystem::remove_all(base_, ec);
}

std::string Fixture::path(std::string_view rel) const {
  return rel.empty() ? root_ : root_ + "/" + std::string(rel);
}

// With the root /tmp/f/tree, "a/b" becomes C:\tmp\f\tree\a\b.
std::string Fixture::winpath(std::string_view rel) const {
  std::string p = "C:" + path(rel);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Returns false so that callers can report and leave in one statement. The test goes on, but
// broken_ stays set and prepare() gives false from then on.
bool Fixture::fail(const std::string& what) {
  broken_ = true;
  ADD_FAILURE() << "broken fixture: " << what;
  return false;
}

bool Fixture::make_parents(std::string_view rel) {
  // Without a root, path("a") would be "/a" and entries would be created at the top of the real
  // file system.
  if (root_.empty()) return fail("no fixture root");
  // Creates each prefix that ends before a slash: "sub/deeper/x.c" makes "sub", then "sub/deeper".
  // The last component is left to the caller.
  for (size_t at = rel.find('/'); at != std::string_view::npos; at = rel.find('/', at + 1)) {
    std::string p = path(rel.substr(0, at));
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return fail(sys_error("mkdir " + p));
  }
  return true;
}

bool Fixture::file(std::string_view rel, std::string_view contents, const Meta& meta) {
  if (!make_parents(rel)) return false;
  std::string p = path(rel);
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(sys_error("create " + p));
  // The mode given to open is cut by the umask, so it is set again exactly. The descriptor is
  // already open, so the contents can be written even when the mode forbids writing.
  bool ok = fchmod(fd, meta.mode >= 0 ? meta.mode : 0644) == 0;
  for (size_t done = 0; ok && done < contents.size();) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    ok = n > 0;
    done += ok ? n : 0;
  }
  if (close(fd) != 0 || !ok) return fail(sys_error("write " + p));
  return set_times(rel, meta);
}

bool Fixture::file(std::string_view rel, Size size, const Meta& meta) {
  Meta untimed = meta;
  // The times are held back until the contents are complete, since the writes below would change
  // them again.
  untimed.mtime = untimed.atime = {};
  if (!file(rel, "", untimed)) return false;
  if (size.sparse) {
    if (truncate(path(rel).c_str(), size.bytes) != 0)
      return fail(sys_error("truncate " + path(rel)));
    return set_times(rel, meta);
  }
  // The block is at most 1 MiB and the last write is cut to fit: 2,500,000 bytes take two blocks
  // of 1,048,576 and one write of 402,848. The block is a multiple of 16 long when repeated, so
  // the pattern continues across blocks.
  std::string block(std::min<uint64_t>(size.bytes, 1 << 20), '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = "0123456789abcdef"[i % 16];
  std::string p = path(rel);
  int fd = open(p.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  bool ok = fd >= 0;
  for (uint64_t done = 0; ok && done < size.bytes;) {
    ssize_t n = write(fd, block.data(), std::min<uint64_t>(block.size(), size.bytes - done));
    ok = n > 0;
    done += ok ? n : 0;
  }
  if (fd >= 0) close(fd);
  return ok ? set_times(rel, meta) : fail(sys_error("write " + p));
}

bool Fixture::dir(std::string_view rel, const Meta& meta) {
  if (!make_parents(rel)) return false;
  std::string p = path(rel);
  if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return fail(sys_error("mkdir " + p));
  // The mode is only recorded here and set by prepare(), so entries can still be added below a
  // folder that will be locked.
  if (meta.mode >= 0) dir_modes_.push_back({std::string(rel), meta});
  return set_times(rel, meta);
}

bool Fixture::symlink(std::string_view target, std::string_view link, const Meta& meta) {
  if (!make_parents(link)) return false;
  std::string p = path(link);
  // The target is stored as given, not placed below the root, so it may be relative or lead
  // nowhere.
  if (::symlink(std::string(target).c_str(), p.c_str()) != 0)
    return fail(sys_error("symlink " + p));
  return set_times(link, meta);
}

bool Fixture::hardlink(std::string_view existing, std::string_view link) {
  if (!make_parents(link)) return false;
  if (::link(path(existing).c_str(), path(link).c_str()) != 0)
    return fail(sys_error("link " + path(link)));
  return true;
}

bool Fixture::fifo(std::string_view rel, const Meta& meta) {
  if (!make_parents(rel)) return false;
  std::string p = path(rel);
  if (mkfifo(p.c_str(), 0644) != 0) return fail(sys_error("mkfifo " + p));
  if (meta.mode >= 0 && !chmod(rel, meta.mode)) return false;
  return set_times(rel, meta);
}

XattrResult Fixture::xattr(std::string_view rel, std::string_view name, std::string_view value) {
  std::string p = path(rel);
  if (setxattr(p.c_str(), std::string(name).c_str(), value.data(), value.size(), 0) == 0)
    return XattrResult::SET;
  // A file system that refuses attributes leaves a reason to skip the test, while any other error
  // breaks the fixture.
  if (errno == ENOTSUP || errno == EPERM) {
    skip_reason_ = sys_error("extended attributes refused on " + p);
    return XattrResult::UNSUPPORTED;
  }
  fail(sys_error("setxattr " + p));
  return XattrResult::FAILED;
}

bool Fixture::chmod(std::string_view rel, int mode) {
  if (::chmod(path(rel).c_str(), mode) != 0) return fail(sys_error("chmod " + path(rel)));
  return true;
}

bool Fixture::set_times(std::string_view rel, const Meta& meta) {
  if (!meta.mtime.set && !meta.atime.set) return true;
  // Recorded as well as applied, because adding an entry to a folder later changes the folder's
  // time and prepare() must restore it.
  times_.push_back({std::string(rel), meta});
  timespec ts[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (meta.atime.set) ts[0] = {meta.atime.sec, meta.atime.nsec};
  if (meta.mtime.set) ts[1] = {meta.mtime.sec, meta.mtime.nsec};
  // UTIME_OMIT leaves a time that was not given as it is, and a link gets the time itself rather
  // than its target.
  if (utimensat(AT_FDCWD, path(rel).c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0)
    return fail(sys_error("utimensat " + path(rel)));
  return true;
}

bool Fixture::prepare() {
  // Open the folders first so that entries below a locked folder stay reachable, then lock them
  // deepest first.
  for (const auto& d : dir_modes_) ::chmod(path(d.rel).c_str(), 0700);
  std::vector<Recorded> again;
  // set_times records each entry again, so the list is emptied first; looping over times_ itself
  // would grow it while it is read.
  again.swap(times_);
  for (const auto& t : again) set_times(t.rel, t.meta);
  // Goes backwards through the order of the dir() calls, so a parent declared before its subfolder
  // is locked after it.
  for (auto d = dir_modes_.rbegin(); d != dir_modes_.rend(); ++d)
    if (!chmod(d->rel, d->meta.mode)) return false;
  return !broken_;
}

RunOptions Fixture::resolve(const RunOptions& opts) const {
  RunOptions o = opts;
  // An empty folder means the root and "sub" means root/sub; an absolute path is kept.
  if (o.cwd.empty() || o.cwd[0] != '/') o.cwd = path(o.cwd);
  // Placed before the test's own changes, so a HOME given by the test still wins over the
  // fixture's.
  o.env.insert(o.env.begin(), {"HOME", home_});
  return o;
}

RunResult Fixture::run(const std::vector<std::string>& args, const RunOptions& opts) {
  prepare();
  return run_program(opts.program.empty() ? molquen_binary() : opts.program, args, resolve(opts));
}

PtyRun Fixture::run_pty(const std::vector<std::string>& args, int rows, int cols,
                        const std::vector<Key>& keys, const RunOptions& opts) {
  prepare();
  const std::string& program = opts.program.empty() ? molquen_binary() : opts.program;
  return run_pty_program(program, args, rows, cols, keys, resolve(opts));
}

bool permissions_enforced() {
  // Root passes permission checks whatever the mode bits say, so tests of locked entries mean
  // something only for other users.
  return geteuid() != 0;
}
bool strict_skips() {
  return std::getenv("MOLQUEN_E2E_STRICT") != nullptr;
}

}  // namespace e2e
