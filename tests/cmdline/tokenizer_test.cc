#include "cmdline/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens(const char* line) {
  ArgumentVector v = split_command_line(line);
  std::vector<std::string> out(v.items, v.items + v.count);
  release_argument_vector(&v);
  return out;
}

struct TokenCase {
  const char* line;
  std::vector<std::string> expected;
};

TEST(Tokenizer, CutsTokensByTheOptionAwareRules) {
  const TokenCase cases[] = {
      {"molquen", {"molquen"}},
      {"molquen /S/B /H", {"molquen", "/S", "/B", "/H"}},
      {"molquen /(D S  N) x", {"molquen", "/(D S  N)", "x"}},
      {"molquen /[!a b] x", {"molquen", "/[!a ", "b]", "x"}},
      {"molquen /[D-7] x", {"molquen", "/[D-7]", "x"}},
      {"molquen /*:/*? /S", {"molquen", "/*:/*?", "/S"}},
      {"molquen ftp://u:p@host/dir/x", {"molquen", "ftp://u:p@host/dir/x"}},
      {"molquen /FTP:U:dom/user /S", {"molquen", "/FTP:U:dom/user", "/S"}},
      {"molquen a;b; c", {"molquen", "a", "b", "c"}},
      {"molquen a;b;  ", {"molquen", "a", "b"}},
      {"molquen \"My Folder\" x", {"molquen", "My Folder", "x"}},
      {"molquen /(N) \"My Folder\"", {"molquen", "/(N)", "My Folder"}},
      {"molquen /(\"a b\") x", {"molquen", "/(\"a b\")", "x"}},
      {"molquen /P:x;y /S", {"molquen", "/P:x;y", "/S"}},
      {"molquen /Bdir/S", {"molquen", "/Bdir", "/S"}},
      {"molquen dir/S", {"molquen", "dir", "/S"}},
      {"molquen -/S", {"molquen", "-", "/S"}},
      {"molquen /??= -/S", {"molquen", "/??=", "-/S"}},
      {"molquen /??? /( *date*", {"molquen", "/???", "/(", "*date*"}},
      {"molquen \"unclosed a b", {"molquen", "unclosed a b"}},
      {"molquen /(a)b", {"molquen", "/(a)", "b"}},
      {"molquen /*:abcd", {"molquen", "/*:abc", "d"}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << c.line;
}

TEST(TokenizerDeathTest, RefusesUnbalancedGroups) {
  EXPECT_EXIT(tokens("molquen /(D S"), ::testing::ExitedWithCode(3),
              "Mismatched /\\(\\): /\\(D S");
  EXPECT_EXIT(tokens("molquen /[!a b"), ::testing::ExitedWithCode(3),
              "Mismatched /\\[\\]: /\\[!a b");
  EXPECT_EXIT(tokens("molquen /*:ab"), ::testing::ExitedWithCode(3),
              "/\\*: should have exactly 3 characters");
}

TEST(Tokenizer, MasksPasswordsInDiagnostics) {
  EXPECT_STREQ(masked_argument("/FTP:P:secret"), "/FTP:P:********");
  EXPECT_STREQ(masked_argument("/FTPP:secret"), "/FTPP:********");
  EXPECT_STREQ(masked_argument("/FTP:U:name"), "/FTP:U:name");
  EXPECT_STREQ(masked_argument("/S"), "/S");
}

}  // namespace
