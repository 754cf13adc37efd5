#include "output/padded_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Lays out `format` with its arguments as emit_field does: the padded text when the format is
// one of the padded-string forms; otherwise `accepted` is false and the text empty.
std::string laid_out(bool* accepted, const char* format, ...) {
  va_list args;
  va_start(args, format);
  PaddedString padded;
  *accepted = read_padded_string(format, args, &padded);
  std::string text;
  if (*accepted) {
    text.resize(padded_length(padded) + 1);
    write_padded(padded, text.data());
    text.resize(padded_length(padded));
  }
  va_end(args);
  return text;
}

// Every accepted form lays out what the formatter prints; the others are left to it.
TEST(PaddedText, AcceptedFormsPrintAsTheFormatterDoes) {
  const struct {
    const char* format;
    bool star;
    int width;
    const char* text;
    bool accepted;
  } cases[] = {
      {"%s", false, 0, "name.txt", true},   {"%s", false, 0, "", true},
      {"%s ", false, 0, "x", true},         {"%*s ", true, 13, "1,234", true},
      {"%*s", true, 25, "", true},          {"%-*s", true, 13, "SHORT~1", true},
      {"%-*s", true, 0, "", true},          {"%*s", true, -6, "ab", true},
      {"%*s", true, 2, "longer", true},     {"%6s ", false, 0, "_3", true},
      {"%-15s ", false, 0, "1.2.3", true},  {"%-40s", false, 0, "a description", true},
      {"%11s ", false, 0, "\\12", true},    {"%-s", false, 0, "left", true},
      {"%.3s", false, 0, "cut", false},     {"%05s", false, 0, "zero", false},
      {"%12345s", false, 0, "wide", false}, {"%s\n", false, 0, "line", false},
      {"%s  ", false, 0, "two", false},     {"\"%s", false, 0, "quoted", false},
      {"%d", false, 0, "", false},
  };
  for (const auto& c : cases) {
    bool accepted = false;
    std::string text = c.star ? laid_out(&accepted, c.format, c.width, c.text)
                              : laid_out(&accepted, c.format, c.text);
    EXPECT_EQ(accepted, c.accepted) << c.format;
    if (!accepted || !c.accepted) continue;
    char expected[128];
    if (c.star)
      std::snprintf(expected, sizeof expected, c.format, c.width, c.text);
    else
      std::snprintf(expected, sizeof expected, c.format, c.text);
    EXPECT_EQ(text, expected) << c.format << " " << c.text;
  }
}

}  // namespace
