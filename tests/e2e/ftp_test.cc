// FTP sites as sources, against a real server on 127.0.0.1: listings with MLSD and with LIST,
// credentials, failures that must neither hang nor pass for success, recursion and wildcards,
// bad listings, explicit TLS, and the wait line on a terminal.
#include <algorithm>
#include <ctime>
#include <string>

#include "ftp_server.h"
#include "harness.h"

namespace e2e {
namespace {

#define NEED_FTP_SERVER()                                              \
  do {                                                                 \
    if (!ftp_server_missing().empty()) E2E_SKIP(ftp_server_missing()); \
  } while (0)

#define START_SERVER(server)                               \
  do {                                                     \
    ASSERT_TRUE(server.error().empty()) << server.error(); \
  } while (0)

const char* const PASSWORD = "s3cret-Pw";
const char* const LOGON_FAILED =
    "InternetConnect failed: The request to connect and log on to an FTP server failed (Code "
    "00002EEF)";

// A time ten days ago in whole minutes, and its text as a row shows it (UTC).
struct Recent {
  int64_t sec;
  std::string shown;
};
Recent recent_time() {
  int64_t sec = (static_cast<int64_t>(std::time(nullptr)) - 10 * 86400) / 60 * 60;
  time_t t = static_cast<time_t>(sec);
  struct tm parts;
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M", &parts);
  return {sec, text};
}

// The site of most tests: files and folders, a name with a blank, a dot name, old and recent
// times, and a home folder of its own for the user alice.
void build_site(Fixture& fx, const Recent& recent) {
  fx.file("old.txt", Size{1234}, {.mtime = utc("2001-02-03 04:05:06")});
  fx.file("with blank.txt", "abc", {.mtime = unix_time(recent.sec)});
  fx.file(".dot", "x", {.mtime = unix_time(recent.sec)});
  fx.file("sub/inner.txt", "12345", {.mtime = unix_time(recent.sec)});
  fx.file("sub/deeper/x.c", "1", {.mtime = unix_time(recent.sec)});
  fx.dir("sub/deeper", {.mtime = unix_time(recent.sec)});
  fx.dir("sub", {.mtime = utc("2010-05-06 07:08:09")});
  fx.file("a@b/in.txt", "q", {.mtime = unix_time(recent.sec)});
  fx.dir("a@b", {.mtime = unix_time(recent.sec)});
  fx.file("alice/private.txt", "secret", {.mtime = unix_time(recent.sec)});
  fx.dir("alice", {.mtime = unix_time(recent.sec)});
}

TEST(FtpSite, ListsEntriesWithMachineListingsAndWithList) {
  NEED_FTP_SERVER();
  Fixture fx;
  Recent recent = recent_time();
  build_site(fx, recent);
  E2E_CHECK_FIXTURE(fx);
  // MLSD gives exact times; LIST gives no time of day for dates older than half a year.
  struct Row {
    const char* mode;
    const char* old_time;
    const char* sub_time;
  };
  for (Row row : {Row{"normal", "02/03/2001 04:05", "05/06/2010 07:08"},
                  Row{"nomlsd", "02/03/2001 00:00", "05/06/2010 00:00"}}) {
    SCOPED_TRACE(row.mode);
    FtpServer server(fx.root(), {.mode = row.mode});
    START_SERVER(server);
    RunResult r = fx.run({server.url("/")});
    ASSERT_EQ(r.status, 0) << r;
    std::string folders = recent.shown + "       <DIR>   a@b\n" + recent.shown +
                          "       <DIR>   alice\n" + row.sub_time + "       <DIR>   sub\n";
    EXPECT_TEXT_EQ(folders + row.old_time + "         1,234 old.txt\n" + recent.shown +
                       "             3 with blank.txt\n" +
                       "          1,237 bytes in 2 files and 3 directories.\n",
                   r.out);
    // A dot name is hidden; /A shows it.
    RunResult all = fx.run({"/A", "/B", server.url("/")});
    EXPECT_TRUE(meets(has_line("\\.dot"), all.out)) << all;
  }
}

TEST(FtpSite, CredentialsFromTheArgumentTheOptionsAndThePrompt) {
  NEED_FTP_SERVER();
  Fixture fx;
  build_site(fx, recent_time());
  E2E_CHECK_FIXTURE(fx);
  FtpServer server(fx.root(), {.users = {std::string("alice:") + PASSWORD}});
  START_SERVER(server);
  std::string with_password = std::string("alice:") + PASSWORD + "@";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdin_text;
    Expect out;
  };
  const Case cases[] = {
      {"user and password in the argument",
       {"/B", server.url("/", with_password)},
       "",
       exact("private.txt\n")},
      {"user and password options",
       {"/B", "/FTP:U:alice", std::string("/FTP:P:") + PASSWORD, server.url("/")},
       "",
       exact("private.txt\n")},
      {"user name prompt",
       {"/B", "/FTP:U", std::string("/FTP:P:") + PASSWORD, server.url("/")},
       "alice\n",
       exact("Enter FTP user name: private.txt\n")},
      {"anonymous", {"/B", server.url("/alice/")}, "", exact("private.txt\n")},
      {"an @ in the path belongs to the path", {"/B", server.url("/a@b/")}, "", exact("in.txt\n")},
      {"wrong password under /!",
       {"/B", "/!", server.url("/", "alice:wrong@")},
       "",
       contains(LOGON_FAILED)},
      {"wrong password, quiet without /!", {"/B", server.url("/", "alice:wrong@")}, "", exact("")},
      // With /FTP:U the credentials of the argument are part of the host, which is no host.
      {"options leave the argument's credentials to the host",
       {"/B", "/!", "/FTP:U:alice", server.url("/", with_password)},
       "",
       contains("InternetConnect failed: The URL is invalid (Code 00002EE5)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = fx.run(c.args, {.stdin_text = c.stdin_text});
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TRUE(meets(c.out, r.out)) << r;
  }
}

TEST(FtpSite, PasswordNeverShownInTracesEchoesOrMessages) {
  NEED_FTP_SERVER();
  Fixture fx;
  build_site(fx, recent_time());
  E2E_CHECK_FIXTURE(fx);
  FtpServer server(fx.root(), {.users = {std::string("alice:") + PASSWORD}});
  START_SERVER(server);
  const std::vector<std::vector<std::string>> runs = {
      {"/D:PC", "/S", "/F", "/!", server.url("/sub", std::string("alice:") + PASSWORD + "@")},
      {"/D:P", "/S", "/NP:*deeper*", "/P:*.c",
       server.url("/", std::string("alice:") + PASSWORD + "@")},
      {"/D:PC", "/!", "/FTP:U:alice", std::string("/FTP:P:") + PASSWORD, server.url("/nowhere/")},
      {"/D:PC", "/!", server.url("/", std::string("bob:") + PASSWORD + "@")},
      {"/D:C", std::string("/FTP:P") + PASSWORD, "/B"},
  };
  for (const auto& args : runs) {
    RunResult r = fx.run(args);
    EXPECT_EQ(r.out.find(PASSWORD), std::string::npos) << r;
    EXPECT_EQ(r.err.find(PASSWORD), std::string::npos) << r;
    EXPECT_NE(r.out.find("********"), std::string::npos) << r;
  }
  // A password with a blank is one quoted word of the traced command line.
  RunResult blank = fx.run({"/D:PC", "/FTP:P:two words", "/B"});
  EXPECT_EQ(blank.out.find("words"), std::string::npos) << blank;
}

TEST(FtpSite, FailuresAreReportedWithTheirCodes) {
  NEED_FTP_SERVER();
  Fixture fx;
  build_site(fx, recent_time());
  E2E_CHECK_FIXTURE(fx);
  FtpServer cut(fx.root(), {.mode = "cut"});
  START_SERVER(cut);
  FtpServer plain(fx.root());
  START_SERVER(plain);
  std::string dead = "ftp://127.0.0.1:" + std::to_string(dead_port()) + "/";
  struct Case {
    std::string url;
    std::string message;
  };
  const Case cases[] = {
      {dead,
       "InternetConnect failed: A connection with the server could not be established "
       "(Code 00002EFD)"},
      {cut.url("/sub/"), "127.0.0.1:" + std::to_string(cut.port()) +
                             "/sub/*: The connection with the server was terminated abnormally "
                             "(Code 00002EFE)"},
      {plain.url("/nowhere/"), "127.0.0.1:" + std::to_string(plain.port()) +
                                   "/nowhere/*: The system cannot find the path specified."},
      {"ftp://127.0.0.1:99999/", "InternetConnect failed: The URL is invalid (Code 00002EE5)"},
      {"ftp://127.0.0.1:/", "InternetConnect failed: The URL is invalid (Code 00002EE5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RunResult r = fx.run({"/!", c.url});
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TRUE(meets(contains(c.message), r.out)) << r;
    EXPECT_TRUE(meets(contains("0 bytes in 0 files and 0 directories."), r.out)) << r;
    // Without /! the failures stay quiet.
    RunResult quiet = fx.run({c.url});
    EXPECT_EQ(quiet.out.find("failed"), std::string::npos) << quiet;
  }
}

// An IPv6 address in brackets, with a port.
TEST(FtpSite, ListsASiteOnAnIpv6Address) {
  NEED_FTP_SERVER();
  Fixture fx;
  fx.file("pub/six.txt", "6");
  E2E_CHECK_FIXTURE(fx);
  FtpServer server(fx.root(), {.host = "::1"});
  if (!server.error().empty()) E2E_SKIP("no IPv6 loopback here: " + server.error());
  RunResult r = fx.run({"/B", "/F", "ftp://[::1]:" + std::to_string(server.port()) + "/pub/"});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_TEXT_EQ("[::1]:" + std::to_string(server.port()) + "/pub/six.txt\n", r.out);
}

// A server that accepts and never speaks fails the logon after the 30 s limit.
TEST(FtpSite, SilentServerTimesOut) {
  NEED_FTP_SERVER();
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  FtpServer silent(fx.root(), {.mode = "silent"});
  START_SERVER(silent);
  RunResult r = fx.run({"/!", silent.url("/pub/")}, {.timeout_ms = 90000});
  EXPECT_FALSE(r.timed_out) << r;
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_TRUE(
      meets(contains("InternetConnect failed: The operation timed out (Code 00002EE2)"), r.out))
      << r;
}

TEST(FtpSite, RecursionWildcardsAndFolderProbes) {
  NEED_FTP_SERVER();
  Fixture fx;
  build_site(fx, recent_time());
  E2E_CHECK_FIXTURE(fx);
  FtpServer server(fx.root());
  START_SERVER(server);
  std::string host = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // Subfolders list the same pattern, the extension included.
      {{"/S", "/B", "/F", "/O:N", server.url("/*.txt")},
       host + "/a@b/in.txt\n" + host + "/sub/inner.txt\n" + host + "/old.txt\n" + host +
           "/alice/private.txt\n" + host + "/with blank.txt\n"},
      // A folder named without a separator is probed and listed.
      {{"/B", "/O:N", server.url("/sub")}, "deeper\ninner.txt\n"},
      {{"/B", server.url("/sub/inner.txt")}, "inner.txt\n"},
      {{"/B", server.url("/sub/*.c")}, ""},
      // The last component is matched here, without regard to case.
      {{"/B", server.url("/sub/INNER.TXT")}, "inner.txt\n"},
      {{"/S", "/B", "/F", server.url("/sub/deeper/")}, host + "/sub/deeper/x.c\n"},
      // Another separator and other wildcards.
      {{"/*:\\%#", "/B", "/O:N", server.url("/sub\\%")}, "deeper\ninner.txt\n"},
      {{"/*:\\%#", "/B", server.url("/sub\\inne#.txt")}, "inner.txt\n"},
  };
  for (const Case& c : cases) {
    RunResult r = fx.run(c.args);
    EXPECT_EQ(r.status, 0) << r;
    EXPECT_TEXT_EQ(c.out, r.out) << r;
  }
}

// Listings that no server should send: none crashes or hangs, and the entries that make sense
// are listed. Every folder of the second server lists the same text, so "self" is a folder that
// contains itself: the recursion ends where the paths grow too long (here the server's own
// limit on a command line).
TEST(FtpSite, BadListingsNeitherCrashNorHang) {
  NEED_FTP_SERVER();
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  std::string listing =
      "total 12\r\n"
      "drwxr-xr-x 2 owner group 4096 Jan 01  2020 self\r\n"
      "-rw-r--r-- 1 owner group 123456789012345678901234567890 Jan 01  2020 huge\r\n"
      "-rw-r--r-- 1 owner group 7 Jan 01  1601 first-year\r\n"
      "-rw-r--r-- 1 owner group 7 Dec 31  30827 last-year\r\n"
      "-rw-r--r-- 1 owner group 7 Feb 31  2020 no-such-day\r\n"
      "-rw-r--r-- 1 owner group 7 Jan 01  2020 bell\x07"
      "and\x1b"
      "escape\r\n"
      "lrwxrwxrwx 1 owner group 7 Jan 01  2020 link -> target\r\n"
      "12-31-99  11:59PM       <DIR>          dos folder\r\n"
      "01-02-2003  01:02AM             4096 dos file.txt\r\n"
      "-rw-r--r-- 1 owner group 7 Jan 01  2020 \r\n"
      "drwxr-xr-x 2 owner group 4096 Jan 01  2020 .\r\n"
      "drwxr-xr-x 2 owner group 4096 Jan 01  2020 ..\r\n"
      "garbage line without any shape\r\n"
      "-rw-r--r-- 1 owner group\r\n"
      "\r\n"
      "-rw-r--r-- 1 owner group 7 Jan 01  2020 no-line-end";
  FtpServer server(fx.root(), {.mode = "fake", .listing = listing});
  START_SERVER(server);
  RunResult flat = fx.run({"/B", "/O:N", server.url("/")});
  EXPECT_EQ(flat.status, 0) << flat;
  EXPECT_TEXT_EQ(std::string("bell\x07"
                             "and\x1b"
                             "escape\ndos file.txt\ndos folder\nfirst-year\n"
                             "huge\nlast-year\nlink\nno-line-end\nno-such-day\nself\n"),
                 flat.out);
  RunResult dated = fx.run({"/O:N", server.url("/*year")});
  EXPECT_TRUE(meets(has_line("01/01/1601 00:00.* 7 first-year"), dated.out)) << dated;
  EXPECT_TRUE(meets(has_line("12/31/30827 00:00 +7 last-year"), dated.out)) << dated;
  FtpServer loop(fx.root(), {.mode = "fake",
                             .listing = "drwxr-xr-x 2 o g 0 Jan 01  2020 self\r\n"
                                        "-rw-r--r-- 1 o g 7 Jan 01  2020 no-line-end"});
  START_SERVER(loop);
  RunResult deep = fx.run({"/S", "/B", "/F", loop.url("/self")});
  EXPECT_FALSE(deep.timed_out) << deep;
  EXPECT_EQ(deep.status, 0) << deep;
  size_t deepest = 0;
  for (const std::string& line : lines(deep.out)) {
    size_t levels = 0;
    for (size_t at = line.find("/self"); at != std::string::npos; at = line.find("/self", at + 1))
      ++levels;
    deepest = std::max(deepest, levels);
  }
  EXPECT_GT(deepest, 300u) << "the walk stopped early";
}

TEST(FtpSite, OneHundredThousandEntriesInOneFolder) {
  NEED_FTP_SERVER();
  Fixture fx;
  E2E_CHECK_FIXTURE(fx);
  std::string listing;
  for (int i = 0; i < 100000; ++i)
    listing += "-rw-r--r-- 1 o g 5 Jan 01  2020 f" + std::to_string(i) + "\r\n";
  FtpServer server(fx.root(), {.mode = "fake", .listing = listing});
  START_SERVER(server);
  RunResult r = fx.run({"/U", server.url("/")}, {.timeout_ms = 60000});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_TRUE(meets(contains("500,000 bytes in 100,000 files and 0 directories."), r.out)) << r;
}

// "FTPS://" logs on over explicit TLS and trusts only the certificates the system trusts (here
// the one that SSL_CERT_FILE names). The listing itself is not checked: this test server's TLS
// data connections fail with the TLS library of this machine.
TEST(FtpSite, SecureSiteTrustsOnlyKnownCertificates) {
  NEED_FTP_SERVER();
  Fixture fx;
  fx.file("pub/tls.txt", "x");
  E2E_CHECK_FIXTURE(fx);
  std::string cert = fx.home() + "/server.pem";
  FtpServer server(fx.root(), {.mode = "tls", .cert = cert});
  START_SERVER(server);
  std::string url = server.url("/pub/", "", "ftps://");
  RunResult trusted = fx.run({"/B", "/!", url}, {.env = {{"SSL_CERT_FILE", cert}}});
  EXPECT_EQ(trusted.out.find("InternetConnect failed"), std::string::npos) << trusted;
  RunResult unknown = fx.run({"/B", "/!", url});
  EXPECT_TRUE(meets(contains("InternetConnect failed: The certificate authority is invalid or "
                             "incorrect (Code 00002F0D)"),
                    unknown.out))
      << unknown;
  // "ftp://" stays plain, which this server refuses at the logon.
  RunResult plain = fx.run({"/B", "/!", server.url("/pub/")}, {.env = {{"SSL_CERT_FILE", cert}}});
  EXPECT_TRUE(meets(contains(LOGON_FAILED), plain.out)) << plain;
}

// The wait line: on the terminal of the message stream while a call lasts past the delay,
// never in a pipe, never with /, given.
TEST(FtpWaitLine, ShownOnlyOnATerminalWhileACallBlocks) {
  NEED_FTP_SERVER();
  Fixture fx;
  fx.file("pub/a.txt", "x");
  E2E_CHECK_FIXTURE(fx);
  FtpServer server(fx.root(), {.mode = "slow", .delay_ms = 1200});
  START_SERVER(server);
  const std::string line = "Molquen 6.40 - Waiting for FTP site to respond";
  PtyRun shown = fx.run_pty({"/,:100", "/B", server.url("/pub/")}, 25, 80, {});
  EXPECT_NE(shown.out.find(line), std::string::npos) << shown;
  EXPECT_NE(shown.out.find("a.txt"), std::string::npos) << shown;
  // Drawn with a carriage return and erased again: it is not left in the final text.
  EXPECT_NE(shown.out.find("\r" + line + "\x1b[K"), std::string::npos) << shown;
  EXPECT_NE(shown.out.find("\r\x1b[K"), std::string::npos) << shown;
  // Once the last call has ended and the line is gone, it is not drawn again.
  size_t last_clear = shown.out.rfind("\r\x1b[K");
  EXPECT_LT(shown.out.rfind(line), last_clear) << shown;
  PtyRun off = fx.run_pty({"/,", "/B", server.url("/pub/")}, 25, 80, {});
  EXPECT_EQ(off.out.find("Waiting"), std::string::npos) << off;
  EXPECT_NE(off.out.find("a.txt"), std::string::npos) << off;
  RunResult piped = fx.run({"/,:0", "/B", server.url("/pub/")});
  EXPECT_EQ(piped.out.find("Waiting"), std::string::npos) << piped;
  EXPECT_EQ(piped.err.find("Waiting"), std::string::npos) << piped;
}

const E2ECase FTP_OPTION_CASES[] = {
    {.name = "wait-delay-with-text",
     .args = {"/,:1s"},
     .out = contains("Illegal timeout: /,:1s\n"),
     .status = 3},
    {.name = "wait-delay-empty",
     .args = {"/,:"},
     .out = contains("Illegal timeout: /,:\n"),
     .status = 3},
    {.name = "wait-delay-number",
     .tree = {file_node("a.txt", "")},
     .args = {"/,:100", "/B"},
     .out = exact("a.txt\n")},
    {.name = "ftp-parameter-unknown",
     .args = {"/FTP:X"},
     .out = contains("Illegal FTP parameter: :X\n"),
     .status = 3},
    {.name = "ftp-path-chars-from-environment",
     .env = {{"MOLQUEN", "/*:ab"}},
     .out = contains("/*: requires exactly 3 characters\n"),
     .status = 3},
    {.name = "ftp-user-with-value",
     .tree = {file_node("a.txt", "")},
     .args = {"/ftpu:anonymous", "/B"},
     .out = exact("a.txt\n")},
};
INSTANTIATE_TEST_SUITE_P(FtpOptions, E2ETable, ::testing::ValuesIn(FTP_OPTION_CASES), case_name);

// The password prompt reads keys without echo; 255 fit, a 256th ends the run.
TEST(FtpOptions, PasswordPromptOnTheConsole) {
  Fixture fx;
  fx.file("a.txt", "");
  E2E_CHECK_FIXTURE(fx);
  PtyRun typed = fx.run_pty({"/FTP:P", "/B"}, 25, 80, {{"Enter FTP password: ", "hunter2\r"}});
  EXPECT_EQ(typed.status, 0) << typed;
  EXPECT_EQ(typed.out.find("hunter2"), std::string::npos) << typed;
  EXPECT_NE(terminal_text(typed.out).find("Enter FTP password: \na.txt"), std::string::npos)
      << typed;
  PtyRun longest = fx.run_pty({"/FTP:P", "/B"}, 25, 80,
                              {{"Enter FTP password: ", std::string(255, 'k') + "\r"}});
  EXPECT_EQ(longest.status, 0) << longest;
  PtyRun too_long = fx.run_pty({"/FTP:P", "/B"}, 25, 80,
                               {{"Enter FTP password: ", std::string(256, 'k') + "\r"}});
  EXPECT_EQ(too_long.status, 3) << too_long;
  EXPECT_NE(too_long.out.find("Password is too long"), std::string::npos) << too_long;
}

}  // namespace
}  // namespace e2e
