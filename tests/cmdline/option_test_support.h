// Shared by the option tests: dispatching words in pass 1 on fresh settings, and turning an exact
// message into the regular expression of a death test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cmdline/dispatcher.h"
#include "cmdline/settings.h"

namespace option_test {

// Dispatches the words in pass 1, as the driver does after pass 0.
inline void dispatch(const std::vector<std::string>& words) {
  bool given = false;
  for (const std::string& w : words) {
    std::vector<char> text(w.begin(), w.end());
    text.push_back('\0');
    dispatch_argument(text.data(), 1, &given);
  }
}

// The exact text as an extended regular expression: a whole line (or lines) ending the output.
inline std::string exact(const std::string& text) {
  std::string out = "(^|\n)";
  for (char c : text) {
    if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out + "$";
}

// One row of a table: the words dispatched on fresh settings, the field read and its value.
struct FieldCase {
  std::vector<std::string> words;
  int64_t (*field)();
  int64_t expected;
};

// One row whose field is a text setting (nullptr stands for no text).
struct TextCase {
  std::vector<std::string> words;
  const char* (*field)();
  const char* expected;
};

// A refused option: the words and the whole message that ends the run.
struct Refusal {
  std::vector<std::string> words;
  std::string message;
};

class OptionTest : public ::testing::Test {
 protected:
  void SetUp() override { g_settings = Settings(); }
  void TearDown() override { g_settings = Settings(); }

  static void check_fields(const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
      g_settings = Settings();
      dispatch(c.words);
      EXPECT_EQ(c.field(), c.expected) << ::testing::PrintToString(c.words);
    }
  }

  static void check_texts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
      g_settings = Settings();
      dispatch(c.words);
      const char* got = c.field();
      EXPECT_STREQ(got, c.expected) << ::testing::PrintToString(c.words);
    }
  }

  static void check_refusals(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases)
      EXPECT_EXIT(dispatch(c.words), ::testing::ExitedWithCode(3), exact(c.message))
          << ::testing::PrintToString(c.words);
  }
};

}  // namespace option_test
