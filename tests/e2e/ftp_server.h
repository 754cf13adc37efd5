// A real FTP server for the end-to-end tests: tests/e2e/ftp_server.py under /usr/bin/python3
// on 127.0.0.1 and a port chosen by the system, started by the test and killed at its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct FtpServerOptions {
  std::string mode = "normal";     // normal, nomlsd, silent, cut, slow, tls, fake
  std::vector<std::string> users;  // "name:password"; anonymous is always allowed
  int delay_ms = 0;                // slow: the wait before every listing
  std::string listing;             // fake: the LIST text of every folder
  std::string cert;                // tls: where the server's certificate is written
  std::string host = "127.0.0.1";  // the address to listen on ("::1" for IPv6)
};

class FtpServer {
 public:
  FtpServer(const std::string& root, const FtpServerOptions& options = {});
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // Empty when the server listens; else why it could not be started.
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // "ftp://" + credentials + "127.0.0.1:port" + path.
  std::string url(std::string_view path = "/", std::string_view credentials = "",
                  std::string_view scheme = "ftp://") const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string error_;
  std::string work_;  // a folder for the listing file
};

// Why no test server can run here (no /usr/bin/python3 with pyftpdlib), or "".
std::string ftp_server_missing();

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int dead_port();

}  // namespace e2e
