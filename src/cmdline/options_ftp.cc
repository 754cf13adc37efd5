// The FTP options: credentials (given or prompted for), the wait line and the FTP path
// characters.
#include <cstdio>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/console.h"

namespace {

constexpr size_t CREDENTIAL_CHARS = 255;

void replace_text(char** field, char* value) {
  if (*field) {
    for (char* p = *field; *p; ++p) *p = '\0';
    counted_free(*field);
  }
  *field = value;
}

// One line of at most 255 characters from standard input, without its line end.
char* prompt_user_name() {
  std::fputs("Enter FTP user name: ", stdout);
  std::fflush(stdout);
  char line[CREDENTIAL_CHARS + 1] = {};
  if (!std::fgets(line, sizeof line, stdin)) line[0] = '\0';
  line[std::strcspn(line, "\r\n")] = '\0';
  return counted_strdup(line);
}

// Keys from the console without echo, stored as typed, up to Enter; a 256th key ends the run.
char* prompt_password() {
  std::fputs("Enter FTP password: ", stdout);
  std::fflush(stdout);
  char keys[CREDENTIAL_CHARS + 1] = {};
  size_t count = 0;
  for (;;) {
    int key = read_key_unechoed();
    if (key < 0 || key == '\r' || key == '\n') break;
    if (count == CREDENTIAL_CHARS) {
      for (char& c : keys) c = '\0';
      usage_error("Password is too long\n");
    }
    keys[count++] = static_cast<char>(key);
  }
  std::fputs("\n", stdout);
  char* password = counted_strdup(keys);
  for (char& c : keys) c = '\0';
  return password;
}

}  // namespace

// /FTP:U[:name] and /FTP:P[:password]; the value after /F begins with TP.
OptionResult option_ftp(const OptionArg& option) {
  if (!option.value || !starts_with_nocase(option.value, "TP")) return OPTION_NOT_MINE;
  const char* after_ftp = option.value + 2;
  const char* p = after_ftp;
  if (*p == ':') ++p;
  char kind = ascii_upper(*p);
  if (kind != 'U' && kind != 'P') usage_error("Illegal FTP parameter: %s\n", after_ftp);
  ++p;
  bool prompt = *p == '\0';
  if (*p == ':') ++p;
  if (kind == 'U')
    replace_text(&g_settings.ftp_user, prompt ? prompt_user_name() : counted_strdup(p));
  else
    replace_text(&g_settings.ftp_password, prompt ? prompt_password() : counted_strdup(p));
  return OPTION_TAKEN;
}

// /, toggles the wait line; /,:ms sets its delay.
OptionResult option_wait_line(const OptionArg& option) {
  if (!option.value) {
    g_settings.ftp_wait_boxes = !g_settings.ftp_wait_boxes;
    return OPTION_TAKEN;
  }
  const char* p = option.value;
  long long delay = 0;
  while (*p >= '0' && *p <= '9' && delay <= 0x7FFFFFFF) delay = delay * 10 + (*p++ - '0');
  if (p == option.value || *p || delay > 0x7FFFFFFF)
    usage_error("Illegal timeout: %s\n", option.text);
  g_settings.ftp_wait_delay_ms = static_cast<int>(delay);
  return OPTION_TAKEN;
}

// /*:abc, the FTP path separator and the two wildcards.
OptionResult option_ftp_path_chars(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  if (std::strlen(option.value) != 3) usage_error("/*: requires exactly %u characters\n", 3u);
  std::memcpy(g_settings.ftp_path_chars, option.value, 3);
  g_settings.ftp_path_chars[3] = '\0';
  return OPTION_TAKEN;
}
