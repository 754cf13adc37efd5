// One FTP search of the walker: opening it (logon included), its next entries and its close,
// and the search text that a folder argument gets.
#pragma once
#include <cstddef>

#include "platform/files.h"
#include "platform/ftp.h"

// The three handles of one FTP search; all nullptr when it is not open.
struct FtpSearch {
  InternetHandle* internet;
  InternetHandle* connection;
  InternetHandle* find;
};

// Opens a search of the folder or pattern that the FTP argument names, with the wait line up
// while it blocks. Fills `first` and the handles and returns true; on failure all three handles
// are nullptr (the failures of the session and the logon are reported under /!; a search that
// matched nothing leaves ERROR_NO_MORE_FILES as the last error). `logon_failed`, when given, is
// set when the failure came before the search (and so has been reported).
bool open_ftp_search(const char* argument, FtpSearch* search, FindData* first,
                     bool* logon_failed = nullptr);

// The walker's next entry: fills `out` and returns true, or at the end closes the three handles
// and returns false. With `scan_timer` the "scan FTP" timer of /Y runs around the call.
bool next_ftp_entry(FtpSearch* search, FindData* out, bool scan_timer);

// Closes whatever is open of the search.
void close_ftp_search(FtpSearch* search);

// The search text of an FTP argument (into `out`, `size` bytes): with the path separator at the
// end it gets the "all" wildcard; a path without wildcards is probed, and a folder gets the
// separator and the "all" wildcard; anything else stays as given. False when the probe could
// not log on (reported): the site is not tried again for this argument.
bool ftp_search_text(const char* argument, char* out, size_t size);

// The part of an FTP search path before its last component (up to and including the last path
// separator after the host), as a length into `search_path`; a path with no separator after the
// host has none (0).
size_t ftp_folder_length(const char* search_path);

// Closes the kept connections and ends the wait line (at the end of the run).
void release_ftp();
