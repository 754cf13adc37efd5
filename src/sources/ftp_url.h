// FTP arguments: "FTP://[user[:password]@]host[:port][/path]" (and "FTPS://" for explicit TLS),
// their parts, and their texts with the password hidden.
#pragma once
#include <cstddef>
#include <cstdint>

// True when `text` begins with "FTP://" or "FTPS://" (in any case).
bool is_ftp_argument(const char* text);
// True when `text` begins with "FTPS://" (in any case).
bool is_secure_ftp_argument(const char* text);

// Splits an FTP argument. Each requested output (nullptr for one not wanted) becomes a new
// counted string owned by the caller, or nullptr when absent. With /FTP:U or /FTP:P given, the
// user and password are copies of theirs and everything after the scheme is host and path.
// Otherwise the credentials are the text before the first "@" that comes before the first "/",
// split at their first ":"; an "@" inside the path belongs to the path. The host runs to the
// first "/"; the path is the rest from that "/", or nullptr when there is none.
void parse_ftp_url(const char* argument, char** user, char** password, char** host, char** path);

// Splits a host text into the name to connect to (`name`, room for `size` bytes; an IPv6
// address loses its brackets) and the port (21 unless ":port" is given). False when the text is
// no host: empty, with an "@", a ":" not followed by a port, or a port outside 1..65535.
bool split_ftp_host(const char* host, char* name, size_t size, uint16_t* port);

// Where an FTP argument's shown text begins: after the credentials' "@" when there are
// credentials, else after the scheme; so that no user name or password is ever shown.
const char* ftp_shown_text(const char* argument);

// Copies `text` into `out` (room for `size` bytes, cut to fit) with every secret in it masked:
// the password of each FTP argument (after "scheme://user:", up to the credentials' "@") and
// the value of each /FTP:P: option. In a command line (`one_argument` false) an option's value
// ends at the next blank, or at the closing quote of a quoted word; one argument is one word,
// blanks included. Returns `out`.
const char* mask_ftp_secrets(const char* text, char* out, size_t size, bool one_argument);
