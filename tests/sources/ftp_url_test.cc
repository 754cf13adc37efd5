// FTP arguments: their parts with and without the credential options, host texts, the shown
// text and the masking of secrets.
#include "sources/ftp_url.h"

#include <gtest/gtest.h>

#include <string>

#include "cmdline/settings.h"
#include "control/memory.h"

namespace {

std::string text_or_none(char* text) {
  std::string out = text ? text : "<none>";
  counted_free(text);
  return out;
}

struct UrlCase {
  const char* argument;
  const char* option_user;  // /FTP:U, or nullptr
  const char* user;
  const char* password;
  const char* host;
  const char* path;
};

TEST(FtpUrl, Parts) {
  const UrlCase cases[] = {
      {"FTP://usr:pw@host/pub/", nullptr, "usr", "pw", "host", "/pub/"},
      {"ftp://host", nullptr, "<none>", "<none>", "host", "<none>"},
      {"ftp://anonymous@host:2121/a", nullptr, "anonymous", "<none>", "host:2121", "/a"},
      {"ftp://u:p:q@host/", nullptr, "u", "p:q", "host", "/"},
      {"ftps://u:@[::1]:21/x", nullptr, "u", "", "[::1]:21", "/x"},
      // An "@" after the first "/" belongs to the path.
      {"ftp://host/a@b/", nullptr, "<none>", "<none>", "host", "/a@b/"},
      {"ftp://u:p@host/a@b/", nullptr, "u", "p", "host", "/a@b/"},
      // With /FTP:U the argument's credentials are not parsed: they are part of the host.
      {"ftp://u:p@host/pub", "opt", "opt", "<none>", "u:p@host", "/pub"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.argument);
    g_settings.ftp_user = c.option_user ? counted_strdup(c.option_user) : nullptr;
    char *user, *password, *host, *path;
    parse_ftp_url(c.argument, &user, &password, &host, &path);
    EXPECT_EQ(text_or_none(user), c.user);
    EXPECT_EQ(text_or_none(password), c.password);
    EXPECT_EQ(text_or_none(host), c.host);
    EXPECT_EQ(text_or_none(path), c.path);
    counted_free(g_settings.ftp_user);
    g_settings.ftp_user = nullptr;
  }
}

TEST(FtpUrl, HostTexts) {
  struct Case {
    const char* host;
    bool valid;
    const char* name = "";
    unsigned port = 0;
  };
  const Case cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 21},
      {"127.0.0.1:2121", true, "127.0.0.1", 2121},
      {"[::1]:990", true, "::1", 990},
      {"[fe80::1]", true, "fe80::1", 21},
      {"example.org:65535", true, "example.org", 65535},
      {"u:p@host", false},
      {"host:", false},
      {"host:0", false},
      {"host:65536", false},
      {"host:21x", false},
      {"::1", false},
      {"[::1]x", false},
      {"", false},
      {":21", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    char name[64] = {};
    uint16_t port = 0;
    ASSERT_EQ(split_ftp_host(c.host, name, sizeof name, &port), c.valid);
    if (!c.valid) continue;
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(port, c.port);
  }
}

TEST(FtpUrl, ShownTextHasNoCredentials) {
  EXPECT_STREQ(ftp_shown_text("ftp://u:p@host/pub/"), "host/pub/");
  EXPECT_STREQ(ftp_shown_text("FTPS://host/a@b/"), "host/a@b/");
  EXPECT_STREQ(ftp_shown_text("ftp://host"), "host");
}

TEST(FtpUrl, SecretsAreMasked) {
  struct Case {
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {"ftp://u:secret@host/p", "ftp://u:********@host/p"},
      {"x FTPS://u:s@h/ /FTP:P:pw /B", "x FTPS://u:********@h/ /FTP:P:******** /B"},
      {"/FTPP:pw", "/FTPP:********"},
      {"/ftp:ppw", "/ftp:p********"},
      {"\"/FTP:P:a b\"", "\"/FTP:P:********\""},
      {"ftp://host/a:b@c/", "ftp://host/a:b@c/"},
      {"ftp://user@host/", "ftp://user@host/"},
      {"/FTP:P", "/FTP:P"},
      {"/FTP:U:name", "/FTP:U:name"},
  };
  for (const Case& c : cases) {
    char out[128];
    EXPECT_STREQ(mask_ftp_secrets(c.text, out, sizeof out, false), c.masked) << c.text;
  }
  char out[64];
  // One argument is one word, whatever blanks it holds.
  EXPECT_STREQ(mask_ftp_secrets("/FTP:P:two words", out, sizeof out, true), "/FTP:P:********");
  EXPECT_STREQ(mask_ftp_secrets("/FTP:P:two words", out, sizeof out, false),
               "/FTP:P:******** words");
  char tiny[8];
  EXPECT_STREQ(mask_ftp_secrets("ftp://u:longsecret@h", tiny, sizeof tiny, true), "ftp://u");
}

}  // namespace
