// The FTP protocol under the Internet calls: one logged-on connection to a server that lists
// folders. Implemented over libcurl in ftp_curl.cc, the only file that knows that library.
#pragma once
#include <cstdint>
#include <string>

struct FtpEndpoint {
  std::string host;  // a name or an address (IPv6 without brackets)
  uint16_t port;
  bool anonymous;  // no user given: the client logs on as anonymous
  std::string user;
  std::string password;
  bool secure;  // explicit TLS (AUTH TLS) on the control and data connections
};

struct FtpTransport;

// Connects, logs on and asks the server for its features. Returns nullptr with `*error` set to
// a Windows-shaped code on failure.
FtpTransport* ftp_transport_open(const FtpEndpoint& endpoint, uint32_t* error);
// True when the server's features offer MLST (and so MLSD).
bool ftp_transport_offers_mlsd(const FtpTransport* transport);
// Lists `folder` ("/a/b" from the root, "a/b" from the logon folder, "" the logon folder) with
// MLSD or LIST into `out`. Returns 0, or an error code with what arrived before the failure in
// `out`.
uint32_t ftp_transport_list(FtpTransport* transport, const std::string& folder, bool mlsd,
                            std::string* out);
// The connections to the server that this transport has made so far (a lost connection is made
// again by the next listing).
uint32_t ftp_transport_connections(const FtpTransport* transport);
void ftp_transport_close(FtpTransport* transport);
