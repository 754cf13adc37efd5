/*
 * Runs FTP searches for the folder walker on three nested handles: session, connection and find.
 * open_ftp_search parses the argument, logs on and fetches the first entry; next_ftp_entry
 * continues until it closes the handles itself, and close_ftp_search serves a caller that stops
 * early. ftp_search_text uses the same opening as a probe to learn whether a path is a folder.
 * Separator and wildcard characters come from g_settings.ftp_path_chars throughout, so they must
 * be set before any of these calls.
 */
#include "sources/ftp_search.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "cmdline/tokenizer.h"
#include "control/bounded_copy.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "control/version.h"
#include "diag/stat_timers.h"
#include "platform/errors.h"
#include "platform/limits.h"
#include "sources/ftp_url.h"
#include "sources/ftp_wait.h"

namespace {

enum TraceId : unsigned { TRACE_BEGIN_FTP = 120 };

constexpr size_t PATH_BUFFER = MAX_PATH_CHARS + 1;

// A secret is overwritten before its memory goes back.
void free_secret(char* text) {
  if (!text) return;
  // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
  // about to be freed.
  volatile char* p = text;
  while (*p) *p++ = '\0';
  counted_free(text);
}

// The path as the client reads it: "/" between folders, "*" and "?" as wildcards, whatever
// characters /*: chose for them.
void client_path(const char* path, char* out, size_t size) {
  // Holds the separator at 0, the "all" wildcard at 1 and the single-character wildcard at 2. If
  // they were "|", "+" and "!", the path "/a|b+" would become "/a/b*".
  const char* chars = g_settings.ftp_path_chars;
  size_t used = 0;
  // Stops one byte short of `size` for the terminator; a longer path is cut.
  for (const char* p = path; *p && used + 1 < size; ++p) {
    char c = *p;
    if (c == chars[0])
      c = '/';
    else if (c == chars[1])
      c = '*';
    else if (c == chars[2])
      c = '?';
    out[used++] = c;
  }
  out[used] = '\0';
}

// Stays silent unless hidden errors are shown. `code` is passed in because the caller's clean-up
// may have replaced the last error.
void report(const char* format, uint32_t code) {
  if (!g_settings.show_hidden_errors) return;
  paging_check(0);
  print_message(format, format_system_error(code));
}

// Connects the session to the argument's host. Returns the connection, or nullptr with the
// last error set; the path (counted, or nullptr) is handed out for the search.
InternetHandle* connect_to(InternetHandle* internet, const char* argument, char** path) {
  char *user = nullptr, *password = nullptr, *host = nullptr;
  parse_ftp_url(argument, &user, &password, &host, path);
  char name[PATH_BUFFER];
  uint16_t port = 21;
  InternetHandle* connection = nullptr;
  // A host text that is no host name never reaches the resolver.
  if (!split_ftp_host(host, name, sizeof name, &port))
    set_last_error(ERROR_INTERNET_INVALID_URL);
  else
    connection =
        internet_connect(internet, name, port, user, password, is_secure_ftp_argument(argument));
  // The three texts are this function's own copies. `path` goes to the caller even when the
  // connection fails, so the caller frees it on both routes.
  counted_free(user);
  free_secret(password);
  counted_free(host);
  return connection;
}

// Has to run before a failed search's handles are cleared or closed, and reads `first` only when
// the search found something. The argument is masked as a single one, so blanks in it do not end a
// word.
void trace_begin(const char* argument, const FtpSearch& search, const FindData& first) {
  if (!g_settings.trace) return;
  char shown[PATH_BUFFER];
  std::printf("%5u>Begin FTP search. FtpFindFirstFile(%s)=%08lX(%s)\n", TRACE_BEGIN_FTP,
              mask_ftp_secrets(argument, shown, sizeof shown, true), search.find ? 1ul : 0ul,
              search.find ? first.name : "n/a");
}

bool has_wildcard_char(const char* text) {
  const char* chars = g_settings.ftp_path_chars;
  return std::strchr(text, chars[1]) || std::strchr(text, chars[2]);
}

}  // namespace

bool open_ftp_search(const char* argument, FtpSearch* search, FindData* first, bool* logon_failed) {
  *search = {nullptr, nullptr, nullptr};
  bool ignored = false;
  // Lets the code below write the flag without testing the pointer each time.
  if (!logon_failed) logon_failed = &ignored;
  *logon_failed = true;
  post_wait_message(FTP_WAIT_TEXT, MOLQUEN_VERSION);
  bool timed = statistics_on();
  if (timed) run_timer(TIMER_FTP_CONNECT, TIMER_START);
  search->internet = internet_open("MOLQUEN");
  if (!search->internet) {
    // Saved at once, since the timer, wait-line and report calls that follow could overwrite it.
    uint32_t code = last_error();
    if (timed) run_timer(TIMER_FTP_CONNECT, TIMER_STOP);
    post_wait_message(nullptr);
    report("InternetOpen failed: %s\n", code);
    return false;
  }
  char* path = nullptr;
  search->connection = connect_to(search->internet, argument, &path);
  if (!search->connection) {
    uint32_t code = last_error();
    internet_close(search->internet);
    search->internet = nullptr;
    counted_free(path);
    if (timed) run_timer(TIMER_FTP_CONNECT, TIMER_STOP);
    post_wait_message(nullptr);
    report("InternetConnect failed: %s\n", code);
    // Puts the connection's error back after the clean-up, for callers that read last_error.
    set_last_error(code);
    return false;
  }
  *logon_failed = false;
  if (timed) {
    run_timer(TIMER_FTP_CONNECT, TIMER_STOP);
    run_timer(TIMER_FTP_SCAN, TIMER_START);
  }
  char client[PATH_BUFFER];
  if (path) client_path(path, client, sizeof client);
  // An argument without a path passes nullptr, and `client` is then left unfilled and unread.
  search->find = ftp_find_first(search->connection, path ? client : nullptr, first);
  // From here on a failure is the search's own: it is not reported, only left as the last error,
  // and `logon_failed` is already false.
  uint32_t code = search->find ? ERROR_SUCCESS : last_error();
  if (timed) run_timer(TIMER_FTP_SCAN, TIMER_STOP);
  trace_begin(argument, *search, *first);
  counted_free(path);
  if (!search->find) {
    internet_close(search->connection);
    internet_close(search->internet);
    *search = {nullptr, nullptr, nullptr};
  }
  post_wait_message(nullptr);
  set_last_error(code);
  return search->find != nullptr;
}

bool next_ftp_entry(FtpSearch* search, FindData* out, bool scan_timer) {
  // After the end the handles are nullptr, so a further call simply returns false again.
  if (!search->find) return false;
  bool timed = scan_timer && statistics_on();
  if (timed) run_timer(TIMER_FTP_SCAN, TIMER_START);
  post_wait_message(FTP_WAIT_TEXT, MOLQUEN_VERSION);
  bool more = internet_find_next(search->find, out);
  if (!more) close_ftp_search(search);
  post_wait_message(nullptr);
  if (timed) run_timer(TIMER_FTP_SCAN, TIMER_STOP);
  return more;
}

void close_ftp_search(FtpSearch* search) {
  // Closed from the innermost handle outwards, as each was opened on the next one.
  internet_close(search->find);
  internet_close(search->connection);
  internet_close(search->internet);
  *search = {nullptr, nullptr, nullptr};
}

bool ftp_search_text(const char* argument, char* out, size_t size) {
  const char* chars = g_settings.ftp_path_chars;
  size_t length = std::strlen(argument);
  // Filled first, so that the early returns leave the argument unchanged in `out`.
  bounded_format(out, size, "%s", argument);
  if (length && argument[length - 1] == chars[0]) {
    bounded_format(out, size, "%s%c", argument, chars[1]);
    return true;
  }
  char* path = nullptr;
  parse_ftp_url(argument, nullptr, nullptr, nullptr, &path);
  // Without a path the argument names the logon folder, which is listed as it is.
  bool probe = path && !has_wildcard_char(path);
  counted_free(path);
  if (!probe) return true;
  FtpSearch search;
  FindData first;
  bool logon_failed = false;
  // If the logon worked but nothing matched, the text stays as given and the result is true; the
  // failed opening has already closed its handles.
  if (!open_ftp_search(argument, &search, &first, &logon_failed)) return !logon_failed;
  if (first.attributes & FILE_ATTRIBUTE_DIRECTORY)
    bounded_format(out, size, "%s%c%c", argument, chars[0], chars[1]);
  close_ftp_search(&search);
  return true;
}

size_t ftp_folder_length(const char* search_path) {
  const char* rest = ftp_shown_text(search_path);
  const char* host_end = std::strchr(rest, '/');
  if (!host_end) return 0;
  const char* last = std::strrchr(host_end, g_settings.ftp_path_chars[0]);
  // When the configured separator does not occur, the "/" after the host ends the folder part.
  if (!last) last = host_end;
  return static_cast<size_t>(last + 1 - search_path);
}

void release_ftp() {
  stop_wait_window();
  ftp_release_connections();
  free_secret(g_settings.ftp_password);
  // Cleared after the release, so that later readers of the settings see no credentials instead of
  // freed memory.
  g_settings.ftp_password = nullptr;
  counted_free(g_settings.ftp_user);
  g_settings.ftp_user = nullptr;
}
