// FTP sites, shaped like the Windows Internet client calls: a session, a connection to one
// server (logged on), and a folder search whose entries are directory entries.
#pragma once
#include <cstdint>

#include "platform/files.h"

// A session, connection or search; closed with internet_close.
struct InternetHandle;

constexpr uint16_t INTERNET_DEFAULT_FTP_PORT = 21;

// Opens a session for the client `agent`, with direct access (no proxy). Returns nullptr with
// the last error set on failure.
InternetHandle* internet_open(const char* agent);

// Connects to the FTP server `host` (a name, an IPv4 address, or an IPv6 address without
// brackets) on `port` and logs on as `user` with `password` (anonymous when `user` is nullptr;
// no password when `password` is nullptr). `secure` asks for explicit TLS (AUTH TLS) with the
// certificates the system trusts. Each step (connect, greeting, every reply, every read of data)
// fails after 30 s of silence with ERROR_INTERNET_TIMEOUT. Returns nullptr with the last error
// set: ERROR_INTERNET_INVALID_URL for a host text that is no host name or address,
// ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_LOGIN_FAILURE, ERROR_INTERNET_TIMEOUT, ...
InternetHandle* internet_connect(InternetHandle* session, const char* host, uint16_t port,
                                 const char* user, const char* password, bool secure);

// Starts a search on the connection: `path` names a folder and a last component that may hold
// "*" and "?" (matched with the directory-search rules); a path without wildcards returns that
// one entry (so a caller can tell a folder); nullptr or "" lists the current folder. The folder
// is listed with MLSD when the server offers it, else with LIST. Fills `out` with the first
// entry and returns the search, or returns nullptr with the last error set
// (ERROR_NO_MORE_FILES when nothing matched, ERROR_PATH_NOT_FOUND for a folder the server
// refuses, ERROR_INTERNET_TIMEOUT, ...).
InternetHandle* ftp_find_first(InternetHandle* connection, const char* path, FindData* out);

// Fills `out` with the next entry of a search; false with ERROR_NO_MORE_FILES at the end.
bool internet_find_next(InternetHandle* search, FindData* out);

// Closes a session, connection or search (nullptr is ignored).
void internet_close(InternetHandle* handle);

// The number of connections to servers made so far in this process (a connection that was kept
// open and used again counts once).
uint32_t ftp_connections_made();

// Closes the connections kept open for reuse (at the end of the run).
void ftp_release_connections();
