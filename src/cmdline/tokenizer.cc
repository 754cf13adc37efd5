#include "cmdline/tokenizer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmdline/dispatcher.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/limits.h"
#include "platform/process.h"
#include "sources/ftp_url.h"

namespace {

enum TraceId : unsigned { TRACE_PARSE = 10, TRACE_TOKEN = 11 };

// Scans from `p` for the first character of `stops` outside double-quoted stretches; an
// unclosed stretch runs to the end of the text. Returns the stop position or the end.
const char* scan_to(const char* p, const char* stops) {
  while (*p) {
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (!close) return p + std::strlen(p);
      p = close + 1;
      continue;
    }
    if (std::strchr(stops, *p)) return p;
    ++p;
  }
  return p;
}

struct TokenizerState {
  bool customization_seen = false;
  bool quick_help_seen = false;
};

struct TokenRule {
  const char* trace_word;
  bool keep_quotes;
  const char* end;
};

// Chooses the rule for the token starting at `p` and finds its end.
TokenRule cut_token(const char* p, const TokenizerState& state) {
  if (state.quick_help_seen && (*p == '/' || *p == '*'))
    return {"QkHlp ", false, scan_to(p + 1, " /")};
  if (starts_with_nocase(p, "/FT")) return {"/FTP ", false, scan_to(p, " ")};
  if (starts_with_nocase(p, "/[")) {
    if (!*scan_to(p, "]")) usage_error("Mismatched /[]: %s", p);
    const char* stop = scan_to(p, " ]");
    return {"[] ", true, *stop ? stop + 1 : stop};
  }
  if (starts_with_nocase(p, "/(")) {
    const char* stop = scan_to(p, ")");
    if (!*stop) usage_error("Mismatched /(): %s", p);
    return {"() ", true, stop + 1};
  }
  if (starts_with_nocase(p, "/B") || starts_with_nocase(p, "/P"))
    return {"/BP ", false, scan_to(p + 1, " /")};
  if (is_ftp_argument(p)) return {"FTP:: ", false, scan_to(p, " ")};
  if (starts_with_nocase(p, "/*:")) {
    if (std::strlen(p) < 6) usage_error("/*: should have exactly %u characters\n", 3u);
    return {"/*: ", false, p + 6};
  }
  if (*p == '/') return {"/ ", false, scan_to(p + 1, " /")};
  return {"Tok ", false, scan_to(p, " ;/")};
}

void append_token(ArgumentVector* vector, char* token) {
  if (vector->count == vector->capacity) {
    uint32_t grown = vector->capacity ? vector->capacity * 2 : 16;
    void* items = counted_realloc(vector->items, grown * sizeof(char*));
    if (!items) {
      std::fputs("Can't parse the command line because of memory allocation error.\n",
                 message_stream());
      fatal_exit();
    }
    vector->items = static_cast<char**>(items);
    vector->capacity = grown;
  }
  vector->items[vector->count++] = token;
}

// Copies [begin, end) with the sign in front, dropping double quotes unless they are kept.
char* copy_token(char sign, const char* begin, const char* end, bool keep_quotes) {
  size_t room = static_cast<size_t>(end - begin) + 2;
  char* token = static_cast<char*>(counted_alloc_zeroed(room));
  char* out = token;
  if (sign) *out++ = sign;
  for (const char* p = begin; p < end; ++p)
    if (keep_quotes || *p != '"') *out++ = *p;
  *out = '\0';
  return token;
}

}  // namespace

namespace {
// The whole command line of the trace, with the secrets of all its words masked.
const char* masked_command_line(const char* text) {
  static char masked[4 * (MAX_PATH_CHARS + 1)];
  return mask_ftp_secrets(text, masked, sizeof masked, false);
}
}  // namespace

const char* masked_argument(const char* text) {
  static char masked[2 * (MAX_PATH_CHARS + 1)];
  return mask_ftp_secrets(text, masked, sizeof masked, true);
}

ArgumentVector split_command_line(const char* command_line) {
  ArgumentVector vector;
  TokenizerState state;
  if (g_settings.trace)
    std::printf("%5u>Parse \"%s\"\n", TRACE_PARSE, masked_command_line(command_line));
  const char* p = command_line;
  while (*p) {
    if (g_settings.trace) std::printf("%5u>Token ", TRACE_TOKEN);
    char sign = 0;
    if (state.customization_seen && (p[0] == '-' || p[0] == '+') && p[1] == '/') {
      sign = p[0];
      if (g_settings.trace) std::printf("%c/ ", sign);
      ++p;
    }
    TokenRule rule = cut_token(p, state);
    char* token = copy_token(sign, p, rule.end, rule.keep_quotes);
    if (g_settings.trace) {
      std::printf("%s", rule.trace_word);
      char* piece = copy_token(0, p, rule.end, true);
      std::printf("\"%s\" -> ", masked_command_line(piece));
      counted_free(piece);
      std::printf("\"%s\"\n", masked_argument(token));
    }
    append_token(&vector, token);
    if (strcasecmp_ascii(token, "/??=") == 0) state.customization_seen = true;
    if (std::strcmp(token, "/???") == 0) state.quick_help_seen = true;
    p = rule.end;
    while (*p == ' ' || *p == ';') ++p;
  }
  return vector;
}

void release_argument_vector(ArgumentVector* vector) {
  for (uint32_t i = 0; i < vector->count; ++i) counted_free(vector->items[i]);
  counted_free(vector->items);
  *vector = ArgumentVector();
}

bool apply_environment_arguments(int pass) {
  const char* value = environment_value("MOLQUEN");
  if (!value) return false;
  char* copy = counted_strdup(value);
  bool path_given = false;
  char* p = copy;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    char* word = p;
    while (*p && *p != ' ') {
      if (*p == '"') {
        char* close = std::strchr(p + 1, '"');
        if (!close) {
          print_message("Mismatched quotes in SET MOLQUEN=%s", value);
          fatal_exit();
        }
        p = close;
      }
      ++p;
    }
    bool last = !*p;
    *p = '\0';
    dispatch_argument(word, pass, &path_given);
    if (last) break;
    ++p;
  }
  counted_free(copy);
  return path_given;
}
