/*
 * Runs a Python FTP server as a child process for the lifetime of one object. The constructor
 * turns the options into arguments, puts a canned listing into a temporary folder if one is given,
 * forks, and waits for the child to print its port through a pipe. If that fails, the port is 0
 * and the error text says why, so callers look at the error before they build a URL. The
 * destructor kills and reaps the child before it removes the folder.
 */
#include "ftp_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

constexpr const char* PYTHON = "/usr/bin/python3";

// The script is looked for beside this source file through the path known at compile time, so the
// source tree has to be present when the tests run.
std::string script_path() {
  return (std::filesystem::path(__FILE__).parent_path() / "ftp_server.py").string();
}

// Reads the "PORT n" line within 15 s.
int read_port(int fd, std::string* error) {
  std::string got;
  for (int waited = 0; waited < 150; ++waited) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      // A result of 0 means that the child has closed its output, usually by ending, so waiting
      // longer is pointless.
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      size_t nl = got.find('\n');
      // Waits for the line end, so that "PORT 21" is not taken for a port when "21\n" is still to
      // come.
      if (nl != std::string::npos && got.rfind("PORT ", 0) == 0) return std::atoi(got.c_str() + 5);
    }
  }
  *error = "the test FTP server did not start: " + got;
  return 0;
}

}  // namespace

std::string ftp_server_missing() {
  // Initialised once per process, so Python is started for this question only on the first call.
  static const std::string missing = [] {
    std::string command = std::string(PYTHON) + " -c 'import pyftpdlib' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? std::string()
                                             : std::string("no pyftpdlib for /usr/bin/python3");
  }();
  return missing;
}

FtpServer::FtpServer(const std::string& root, const FtpServerOptions& options) {
  std::vector<std::string> args = {PYTHON,   script_path(), "--root", root,
                                   "--mode", options.mode,  "--host", options.host};
  for (const std::string& user : options.users) args.insert(args.end(), {"--user", user});
  if (options.delay_ms) args.insert(args.end(), {"--delay-ms", std::to_string(options.delay_ms)});
  if (!options.cert.empty()) args.insert(args.end(), {"--cert", options.cert});
  if (!options.listing.empty()) {
    char templ[] = "/tmp/molquen-ftp-XXXXXX";
    if (mkdtemp(templ)) work_ = templ;
    std::string file = work_ + "/listing";
    std::ofstream(file, std::ios::binary) << options.listing;
    args.insert(args.end(), {"--listing", file});
  }
  int out[2];
  if (pipe(out) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The server ends with the test even when the test dies, so that no server outlives it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(PYTHON, argv.data());
    // _exit skips the exit handlers and buffered output that the child inherited from the test.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read_port would see no end of file when the
  // server dies early.
  close(out[1]);
  if (pid_ < 0) {
    error_ = "fork failed";
    close(out[0]);
    return;
  }
  port_ = read_port(out[0], &error_);
  close(out[0]);
}

FtpServer::~FtpServer() {
  // The check matters: kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!work_.empty()) std::filesystem::remove_all(work_);
}

std::string FtpServer::url(std::string_view path, std::string_view credentials,
                           std::string_view scheme) const {
  return std::string(scheme) + std::string(credentials) + "127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

int dead_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0, so the system picks a free port, which getsockname then reports.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t length = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace e2e
