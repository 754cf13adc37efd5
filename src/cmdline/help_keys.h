// The switch key of a help line: the leading part of an option line that names its switch
// ("/S:n" of "/S:n        List the subfolders to n levels."). Written for compile-time use,
// so that the help tables are checked while they are built.
#pragma once

namespace help_key_detail {

constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `p` begins with `word`; letters compare without regard to case when `any_case`.
constexpr bool begins(const char* p, const char* word, bool any_case) {
  for (; *word; ++p, ++word) {
    if (*p == '\0') return false;
    if (any_case ? upper(*p) != upper(*word) : *p != *word) return false;
  }
  return true;
}

constexpr const char* step(const char* p, int count) {
  for (int i = 0; i < count && *p; ++i) ++p;
  return p;
}

// The end of the key when one of the rules applies at `p`, else nullptr.
constexpr const char* rule_end(const char* p) {
  if (*p == ' ') return p;
  if (*p == '[') return step(p, 2);
  if (p[1] == '[' && p[2] == ':') return p + 1;
  if (*p == '{' || *p == '(') return p + 1;
  if (begins(p, "FTP:", true)) return step(p, step(p, 5)[0] == ' ' ? 5 : 6);
  if (begins(p, "SHA:", true)) return p + 4;
  if (begins(p, "D:run", true)) return p + 5;
  if (begins(p, "V:cols", true) || begins(p, "V:type", true)) return p + 6;
  if (begins(p, "T+[", false)) return p + 3;
  if (begins(p, "T+", false)) return p + 2;
  if (begins(p, "J:n", true) || begins(p, "S:n", true)) return p + 3;
  if (begins(p, "J:+n", true) || begins(p, "S:+n", true)) return p + 4;
  if (begins(p, "S*", false)) return p + 2;
  if (begins(p, "S:*", false)) return p + 3;
  if (begins(p, ":-G", false)) return p + 3;
  if (begins(p, "\\:", false)) return p + 2;
  if (begins(p, ".:?", true)) return p + 3;
  if (begins(p, "R:", true)) {
    if (p[2] == ' ') return p + 1;
    if (begins(p, "R:*ANSI", true)) return p + 7;
    if (begins(p, "R:?color", true)) return p + 8;
    if (p[2] == '*' || p[2] == '?') return p + 3;
    return p + 2;
  }
  if (*p == ':') return p + 1;
  return nullptr;
}

}  // namespace help_key_detail

// The position just after the switch key of the option line `line` (which begins with "/").
constexpr const char* switch_key_end(const char* line) {
  const char* p = line + 1;
  while (*p) {
    if (const char* end = help_key_detail::rule_end(p)) return end;
    ++p;
  }
  return p;
}

// Whether the switch key of `line` is `key` exactly (`length` characters), letters compared
// without regard to case when `any_case`.
constexpr bool switch_key_is(const char* line, const char* key, unsigned long length,
                             bool any_case) {
  unsigned long key_length = static_cast<unsigned long>(switch_key_end(line) - line);
  if (key_length != length) return false;
  for (unsigned long i = 0; i < length; ++i) {
    char a = line[i], b = key[i];
    if (any_case ? help_key_detail::upper(a) != help_key_detail::upper(b) : a != b) return false;
  }
  return true;
}
