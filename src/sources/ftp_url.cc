/*
 * Takes FTP arguments apart into credentials, host and path, checks the host and port, and hides
 * passwords in text meant for display. parse_ftp_url hands out counted copies that the caller
 * frees; its host text still carries any port or brackets until split_ftp_host separates them.
 * scheme_length and credentials_end set the shared boundaries, so a change to either alters what
 * is connected to as well as what is shown. mask_ftp_secrets repeats the credentials rule within a
 * word's bounds and must be kept in step with it.
 */
#include "sources/ftp_url.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/memory.h"

namespace {

constexpr const char* MASK = "********";

// The length of the scheme with its "://", or 0.
size_t scheme_length(const char* text) {
  if (starts_with_nocase(text, "FTP://")) return 6;
  if (starts_with_nocase(text, "FTPS://")) return 7;
  return 0;
}

// The "@" that ends the credentials of the text after the scheme: the first one before the
// first "/", or nullptr.
const char* credentials_end(const char* rest) {
  const char* slash = std::strchr(rest, '/');
  const char* at = std::strchr(rest, '@');
  // An "@" after the first slash belongs to the path: "h/a@b" has no credentials, while "u@h/a"
  // ends them at index 1.
  if (!at || (slash && at > slash)) return nullptr;
  return at;
}

char* copy_span(const char* begin, size_t length) {
  char* text = static_cast<char*>(counted_alloc(length + 1));
  std::memcpy(text, begin, length);
  text[length] = '\0';
  return text;
}

// Hands ownership to the caller, or frees the copy when the caller passed nullptr for a part it
// does not want.
void give(char** out, char* value) {
  if (out)
    *out = value;
  else
    counted_free(value);
}

bool all_digits(const char* p) {
  // An empty text is refused, so a host ending in a bare colon fails and does not fall back to
  // port 21.
  if (!*p) return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Reads a port; false unless it is 1 to 65535.
bool read_port(const char* text, uint16_t* port) {
  // At most five digits keep the sum at 99999 or less, so it cannot overflow before the range
  // test. "65535" passes and "65536" does not.
  if (!all_digits(text) || std::strlen(text) > 5) return false;
  unsigned long value = 0;
  for (const char* p = text; *p; ++p) value = value * 10 + static_cast<unsigned long>(*p - '0');
  if (value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

// The masked form of an /FTP:P: option at `p` (the "/"): the length of the part kept before
// the password, or 0 when this is no such option with a value.
size_t password_option_prefix(const char* p) {
  // Both colons are optional: "/FTP:P:x" keeps 7 characters and "/FTPPx" keeps 5.
  if (!starts_with_nocase(p, "/FTP")) return 0;
  const char* q = p + 4;
  if (*q == ':') ++q;
  if (ascii_upper(*q) != 'P') return 0;
  ++q;
  if (*q == ':') ++q;
  if (!*q || *q == ' ') return 0;
  return static_cast<size_t>(q - p);
}

struct Writer {
  char* out;
  size_t size;
  size_t used;
};

void put(Writer* w, const char* p, size_t n) {
  // Output past the buffer is dropped silently, with one byte always left for the terminator.
  for (size_t i = 0; i < n && w->used + 1 < w->size; ++i) w->out[w->used++] = p[i];
}

}  // namespace

bool is_ftp_argument(const char* text) {
  return scheme_length(text) != 0;
}

bool is_secure_ftp_argument(const char* text) {
  return scheme_length(text) == 7;
}

void parse_ftp_url(const char* argument, char** user, char** password, char** host, char** path) {
  const char* rest = argument + scheme_length(argument);
  char* user_value = nullptr;
  char* password_value = nullptr;
  // Either setting alone is enough to keep the argument's credentials from being read; the other
  // value then stays nullptr.
  if (g_settings.ftp_user || g_settings.ftp_password) {
    if (g_settings.ftp_user) user_value = counted_strdup(g_settings.ftp_user);
    if (g_settings.ftp_password) password_value = counted_strdup(g_settings.ftp_password);
  } else if (const char* at = credentials_end(rest)) {
    const char* colon =
        static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(at - rest)));
    // The first colon divides the two, so a password may contain colons but a user name may not.
    // Without a colon the password stays nullptr, which differs from the empty one in "u:@h".
    if (colon) {
      user_value = copy_span(rest, static_cast<size_t>(colon - rest));
      password_value = copy_span(colon + 1, static_cast<size_t>(at - colon - 1));
    } else {
      user_value = copy_span(rest, static_cast<size_t>(at - rest));
    }
    rest = at + 1;
  }
  give(user, user_value);
  give(password, password_value);
  const char* slash = std::strchr(rest, '/');
  size_t host_length = slash ? static_cast<size_t>(slash - rest) : std::strlen(rest);
  give(host, copy_span(rest, host_length));
  // The path keeps its leading slash; nullptr means that the argument had none, unlike "/" for an
  // explicit root.
  give(path, slash ? counted_strdup(slash) : nullptr);
}

bool split_ftp_host(const char* host, char* name, size_t size, uint16_t* port) {
  *port = 21;
  if (!*host || std::strchr(host, '@') || size == 0) return false;
  const char* name_begin = host;
  size_t name_length = 0;
  const char* after = nullptr;
  // Brackets protect the colons of an IPv6 address: "[::1]:2121" gives the name "::1" and port
  // 2121. Without them the first colon starts the port.
  if (host[0] == '[') {
    const char* close = std::strchr(host, ']');
    if (!close || close == host + 1) return false;
    name_begin = host + 1;
    name_length = static_cast<size_t>(close - name_begin);
    after = close + 1;
    if (*after && *after != ':') return false;
  } else {
    const char* colon = std::strchr(host, ':');
    name_length = colon ? static_cast<size_t>(colon - host) : std::strlen(host);
    after = colon ? colon : host + name_length;
    if (name_length == 0) return false;
  }
  // A failed read leaves `port` at 21, so the return value has to be checked.
  if (*after == ':' && !read_port(after + 1, port)) return false;
  if (name_length + 1 > size) return false;
  std::memcpy(name, name_begin, name_length);
  name[name_length] = '\0';
  return true;
}

const char* ftp_shown_text(const char* argument) {
  const char* rest = argument + scheme_length(argument);
  const char* at = credentials_end(rest);
  return at ? at + 1 : rest;
}

const char* mask_ftp_secrets(const char* text, char* out, size_t size, bool one_argument) {
  Writer w = {out, size, 0};
  const char* p = text;
  bool word_start = true;
  while (*p) {
    if (word_start) {
      // A word in double quotes may hold blanks: it ends at the closing quote.
      bool quoted = *p == '"';
      const char* q = quoted ? p + 1 : p;
      // A single argument extends to its end, blanks included, so a password with a blank is
      // covered whole.
      const char* end = one_argument ? nullptr : std::strchr(q, quoted ? '"' : ' ');
      if (!end) end = q + std::strlen(q);
      if (*q == '+' || *q == '-') ++q;
      if (size_t keep = password_option_prefix(q)) {
        put(&w, p, static_cast<size_t>(q - p) + keep);
        put(&w, MASK, std::strlen(MASK));
        // Resumes at the word's end, so the blank or closing quote there is still copied.
        p = end;
        word_start = false;
        continue;
      }
      if (size_t scheme = scheme_length(q)) {
        const char* rest = q + scheme;
        size_t length = static_cast<size_t>(end - rest);
        const char* at = static_cast<const char*>(std::memchr(rest, '@', length));
        const char* slash = static_cast<const char*>(std::memchr(rest, '/', length));
        if (at && slash && slash < at) at = nullptr;
        const char* colon =
            at ? static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(at - rest)))
               : nullptr;
        if (colon) {
          put(&w, p, static_cast<size_t>(colon + 1 - p));
          put(&w, MASK, std::strlen(MASK));
          // Resumes at the "@", leaving host and path readable.
          p = at;
          word_start = false;
          continue;
        }
      }
    }
    word_start = *p == ' ';
    put(&w, p, 1);
    ++p;
  }
  // With a `size` of 0 nothing is written, not even the terminator.
  if (size) out[w.used] = '\0';
  return out;
}
