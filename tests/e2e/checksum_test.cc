// Digests of file content in their columns, files without readable content, the access time
// kept while a file is read, attribute letters and shortened paths.
#include <sys/stat.h>

#include <algorithm>

#include "harness.h"

namespace e2e {
namespace {

// Rows without times, header or summary.
std::vector<std::string> rows(std::vector<std::string> args) {
  // The parameter is a copy, so the caller's list stays as it is. With these switches a row begins
  // with a 13-character size and a space, which is why the tests below cut rows at offset 14.
  args.insert(args.begin(), {"/-T", "/K", "/M"});
  return args;
}

// The digests of the three bytes "abc", in the upper-case hexadecimal the listing prints. Their
// lengths also fix the column widths: 32 characters for MD5, 8 for CRC-32, then 40, 56, 64, 96 and
// 128 for the SHA kinds.
const std::string ABC_MD5 = "900150983CD24FB0D6963F7D28E17F72";
const std::string ABC_CRC = "352441C2";
const std::string ABC_SHA1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
const std::string ABC_SHA224 = "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7";
const std::string ABC_SHA256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
const std::string ABC_SHA384 =
    "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C8"
    "25A7";
const std::string ABC_SHA512 =
    "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FE"
    "EBBD454D4423643CE80E2A9AC94FA54CA49F";
// The digest of zero bytes. An empty file has readable content and so shows this value, unlike a
// FIFO or a folder, whose column stays blank.
const std::string EMPTY_SHA256 = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

// Every name of a listing starts in the same column.
void names_aligned(const RunResult& r, const std::vector<std::string>& names) {
  // npos means that no name has been found yet; the first match sets the column and later ones are
  // compared with it.
  size_t column = std::string::npos;
  for (const std::string& line : lines(r.out)) {
    for (const std::string& name : names) {
      // The length test must come first: for a line shorter than the name the unsigned subtraction
      // would wrap around.
      if (line.size() < name.size() || line.compare(line.size() - name.size(), name.size(), name))
        continue;
      size_t at = line.size() - name.size();
      if (column == std::string::npos) column = at;
      EXPECT_EQ(at, column) << "misaligned: " << line << "\n" << r;
    }
  }
  // Without this check a listing that holds none of the names would pass. One match is enough, so
  // a caller that needs a certain row has to test for it separately.
  EXPECT_NE(column, std::string::npos) << r;
}

// Digest columns keep one fixed order, MD5, CRC-32, then SHA by size, whatever the order of the
// switches. A blank digest still fills its column: in the row of mem, the ten spaces after the 0
// are a separator, eight blanks for the CRC-32 and another separator. Sorting by SHA-1 gives c
// (11F6), a (A999), b (DA39); ascending CRC-32 would be b, a, c, so the reversed key gives c, a,
// b. Reading mem fails, but the status stays 0 and the message appears only with /!.
const E2ECase CHECKSUM_CASES[] = {
    {.name = "sha256-in-a-format",
     .tree = {file_node("abc", "abc"), file_node("empty", ""), dir_node("sub")},
     .args = {"/K", "/M", "/A:-D", "/(MSHA256F)"},
     .out = exact(ABC_SHA256 + " abc\n" + EMPTY_SHA256 + " empty\n")},
    {.name = "all-seven-digests-in-column-order",
     .tree = {file_node("abc", "abc")},
     .args = rows({"/A:-D", "/SHA:512", "/SHA:1", "/3", "/SHA:384", "/5", "/SHA:256", "/SHA:224"}),
     .out = exact("            3 " + ABC_MD5 + " " + ABC_CRC + " " + ABC_SHA1 + " " + ABC_SHA224 +
                  " " + ABC_SHA256 + " " + ABC_SHA384 + " " + ABC_SHA512 + " abc\n")},
    {.name = "checksum-sort-keys",
     .tree = {file_node("a", "abc"), file_node("b", ""), file_node("c", "x")},
     // SHA-1: a A999..., b DA39..., c 11F6...; CRC-32: a 352441C2, b 00000000, c 8CDC1683.
     .args = {"/B", "/A:-D", "/O:MSHA1"},
     .out = exact("c\na\nb\n")},
    {.name = "crc-sort-key-reversed",
     .tree = {file_node("a", "abc"), file_node("b", ""), file_node("c", "x")},
     .args = {"/B", "/A:-D", "/O:-MC"},
     .out = exact("c\na\nb\n")},
    {.name = "fifo-gets-blank-digests-of-full-width",
     .tree = {file_node("abc", "abc"), fifo_node("pipe")},
     .args = rows({"/A:-D", "/5", "/3"}),
     .out = exact("            3 " + ABC_MD5 + " " + ABC_CRC + " abc\n            0 " +
                  std::string(32, ' ') + " " + std::string(8, ' ') + " pipe\n")},
    {.name = "socket-and-device-get-blank-digests",
     .args = rows({"/A", "/SHA:1", "C:\\dev\\null"}),
     .out = exact("            0 " + std::string(40, ' ') + " null\n")},
    {.name = "read-error-blanks-the-digests-and-the-run-goes-on",
     .tree = {file_node("abc", "abc")},
     .args = rows({"/3", "/!", "C:\\proc\\self\\mem", "abc"}),
     .out = exact("Can not read C:\\proc\\self\\mem for checksum: The device is not ready. (Code "
                  "00000015)\n            3 " +
                  ABC_CRC + " abc\n            0          mem\n"),
     .status = 0},
    {.name = "read-error-is-silent-without-hidden-errors",
     .args = rows({"/3", "C:\\proc\\self\\mem"}),
     .out = exact("            0          mem\n")},
    {.name = "digests-are-blank-for-folders-and-streams",
     .tree = {file_node("abc", "abc"), dir_node("sub")},
     .setup = [](Fixture& fx) { fx.xattr("abc", "user.note", "hello"); },
     .args = rows({"/3", "/:", "/A:-H"}),
     .check =
         [](const RunResult& r, Fixture&) {
           // The leading space belongs to each name: a row ending in " .." also ends in "." but
           // not in " .", so the two folder entries are not confused.
           names_aligned(r, {" .", " ..", " sub", " abc", " abc:user.note:$DATA"});
           EXPECT_NE(r.out.find(ABC_CRC + " abc\n"), std::string::npos) << r;
         }},
};
// GoogleTest needs the names from case_name to be unique within an instantiation, so a new case
// needs a name of its own. The first argument keeps this table apart from the others that use
// E2ETable.
INSTANTIATE_TEST_SUITE_P(Checksum, E2ETable, ::testing::ValuesIn(CHECKSUM_CASES), case_name);

// A file whose checksum is computed under /T:= keeps the access time it had.
TEST(Checksum, KeepingTimesHoldsForReadContent) {
  Fixture fx;
  // Both times are long past and the access time is the older one. That is the state in which a
  // relatime mount updates the access time on a read, so a run that does not keep it shows up
  // there.
  const Meta times = {.mtime = utc("2002-03-04 05:06:07.1234567"),
                      .atime = utc("2001-02-03 04:05:06.7654321")};
  fx.file("data.bin", Size{100000}, times);
  E2E_CHECK_FIXTURE(fx);
  // /B leaves just the name in the output although digests are requested, and /! would add a
  // message if the read failed, so the exact comparison below also catches a file that could not
  // be read.
  RunResult r = fx.run({"/T:=", "/5", "/SHA:512", "/!", "/B", "data.bin"});
  ASSERT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.out, "data.bin\n") << r;
  struct stat st;
  // stat reads metadata and leaves the access time alone. The assertion stops the test before an
  // unfilled st is compared.
  ASSERT_EQ(stat(fx.path("data.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, times.atime.sec);
  // The times are written with seven decimals, so the fraction is compared in units of 100 ns:
  // 765432100 / 100 = 7654321.
  EXPECT_EQ(st.st_atim.tv_nsec / 100, times.atime.nsec / 100);
  EXPECT_EQ(st.st_mtim.tv_sec, times.mtime.sec);
}

// A file of several read buffers gives the digests that the whole content gives, one or all
// seven at a time (the pieces then pass through the digest workers).
TEST(Checksum, LargeFileAgreesWithOneDigestAtATime) {
  Fixture fx;
  // 9437184 + 12345 = 9449529 bytes. The odd length makes the last piece a partial one, for the
  // reading as well as for the digest blocks.
  fx.file("big", Size{(9u << 20) + 12345});
  E2E_CHECK_FIXTURE(fx);
  // This order fixes the layout of the string alone: CRC-32 first, then MD5, then the SHA kinds by
  // size. The offsets at the end of the test depend on it.
  const char* kinds[] = {"/3", "/5", "/SHA:1", "/SHA:224", "/SHA:256", "/SHA:384", "/SHA:512"};
  std::string alone;
  for (const char* kind : kinds) {
    RunResult r = fx.run(rows({kind, "big"}));
    ASSERT_EQ(r.status, 0) << r;
    std::string line = lines(r.out).at(0);
    // Cuts the 14 characters up to the digest and the 4 of " big" at the end. For CRC-32 the row
    // has 14 + 8 + 4 = 26 characters and 8 remain; the added space stands in for the column
    // separator.
    alone += line.substr(14, line.size() - 14 - 4) + " ";
  }
  RunResult all =
      fx.run(rows({"/3", "/5", "/SHA:1", "/SHA:224", "/SHA:256", "/SHA:384", "/SHA:512", "big"}));
  ASSERT_EQ(all.status, 0) << all;
  std::string line = lines(all.out).at(0);
  // Only the 3 characters of "big" are dropped here, so the space after the last digest stays and
  // matches the one that ends alone.
  std::string together = line.substr(14, line.size() - 14 - 3);
  // The row shows MD5 before the CRC-32; the runs above went CRC-32 first.
  std::string crc = alone.substr(0, 9), md5 = alone.substr(9, 33);
  // CRC-32 and its space take 9 characters, MD5 and its space 33, so the SHA digests start at 42
  // and are already in column order.
  EXPECT_EQ(together, md5 + crc + alone.substr(42)) << all;
}

// Without the hash library (hidden behind an empty file in a mount namespace of the run's own)
// the program still lists: the hash columns stay blank, CRC-32 is computed, and the missing
// library is told once, before any row, in a collected listing and in one written row by row.
TEST(Checksum, MissingHashLibraryLeavesHashColumnsBlank) {
  Fixture fx;
  fx.file("one.txt", "abc");
  fx.file("two.txt", "abc");
  E2E_CHECK_FIXTURE(fx);
  // A failure at any step, be it no library path or a refused mount, ends in status 99, which the
  // test takes as a reason to skip. The first argument after the script becomes $0, the program to
  // run, and the rest become "$@". Because of exec, the status seen is that of the program and not
  // of the shell.
  const std::string hide =
      "lib=$(ldconfig -p | awk '/libcrypto[.]so[.]3 /{print $NF; exit}') && [ -n \"$lib\" ] && "
      "mount --bind /dev/null \"$lib\" || exit 99; exec \"$0\" \"$@\"";
  const std::string blank_md5(32, ' '), blank_sha256(64, ' ');
  // MD5 stands before CRC-32 although /3 follows /5 only by chance of the argument list; the
  // blanks hold the columns in place.
  auto row = [&](const char* name) {
    return "            3 " + blank_md5 + " " + ABC_CRC + " " + blank_sha256 + " " + name;
  };
  // Sorting by name needs all rows before the first can be written; /O:U does not sort, so rows
  // can go out as they are found.
  for (const char* order : {"/O:N", "/O:U"}) {
    std::vector<std::string> args = {"unshare", "-m", "sh", "-c", hide, molquen_binary()};
    for (const std::string& arg : rows({order, "/5", "/3", "/SHA:256", "*.txt"}))
      args.push_back(arg);
    RunOptions opts;
    // The pattern *.txt is resolved in this folder by the program itself: the quoted "$@" keeps
    // the shell from expanding it.
    opts.cwd = fx.root();
    RunResult r = run_program("/usr/bin/unshare", args, opts);
    // Three ways the preparation can fail: the script gave up, the process could not be run, or
    // unshare itself complained. None of them says anything about the listing.
    if (r.status == 99 || r.error.size() || r.err.find("unshare") != std::string::npos)
      GTEST_SKIP() << "no mount namespace here: " << r;
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.err, "") << r;
    std::vector<std::string> got = lines(r.out);
    // One message and two rows. A message told once per file or per digest would make more lines,
    // and the assertion also guards the indexing below.
    ASSERT_EQ(got.size(), 3u) << r;
    EXPECT_EQ(got[0],
              "Can not load the hash library libcrypto: The specified module could not be "
              "found. (Code 0000007E)")
        << r;
    // The sort begins at the second line, so the message must already be the first.
    std::sort(got.begin() + 1, got.end());  // a listing row by row comes in the folder's order
    EXPECT_EQ(got[1], row("one.txt")) << r;
    EXPECT_EQ(got[2], row("two.txt")) << r;
  }
}

// A bare /T widens the field from 5 to 15 letters, and a second /T takes the column away again.
// The bits agree with the letters: A alone is 20, and the file of mode 0444 adds R for 21. With
// "?" the column of unknown bits stays blank at its full width of eight.
const E2ECase ATTRIBUTE_CASES[] = {
    {.name = "attributes-basic-letters",
     .tree = {file_node("plain", "x"), file_node("locked", "x", {.mode = 0444}), fifo_node("pipe"),
              dir_node("sub")},
     .args = rows({"/A:-H", "/T-"}),
     .out = exact("      <DIR>   ____D .\n"
                  "      <DIR>   ____D ..\n"
                  "      <DIR>   ____D sub\n"
                  "            1 R__A_ locked\n"
                  "            0 __S__ pipe\n"
                  "            1 ___A_ plain\n")},
    {.name = "attributes-all-letters-and-hexadecimal",
     .tree = {file_node("plain", "x")},
     .args = rows({"/A:-D", "/T"}),
     .out = exact("            1 ___A___________ plain\n")},
    {.name = "attributes-with-bits",
     .tree = {file_node("plain", "x")},
     .args = rows({"/A:-D", "/T+X"}),
     .out = exact("            1 ___A___________ 00000020 plain\n")},
    {.name = "attributes-unknown-bits-blank",
     .tree = {file_node("plain", "x")},
     .args = rows({"/A:-D", "/T+?"}),
     .out = exact("            1 ___A___________ 00000020          plain\n")},
    {.name = "attributes-custom-order",
     .tree = {file_node("plain", "x", {.mode = 0444})},
     .args = rows({"/A:-D", "/T+a r X"}),
     .out = exact("            1 A R  00000021 plain\n")},
    {.name = "attributes-given-twice-switch-off",
     .tree = {file_node("plain", "x")},
     .args = rows({"/A:-D", "/T", "/T"}),
     .out = exact("            1 plain\n")},
    {.name = "attributes-as-a-format-letter",
     .tree = {file_node("plain", "x")},
     .args = {"/K", "/M", "/A:-D", "/(BF)"},
     .out = exact("___A_ plain\n")},
};
INSTANTIATE_TEST_SUITE_P(Attributes, E2ETable, ::testing::ValuesIn(ATTRIBUTE_CASES), case_name);

const char LONG_FILE[] = "a-rather-long-folder/another-long-folder/third/file.txt";

std::vector<Node> deep_tree() {
  // With the argument "a" only file.txt is listed; without it top.txt appears too, which shows a
  // file that has no folders to leave out.
  return {file_node("a/b/c/file.txt", "x"), file_node("top.txt", "y")};
}

const E2ECase PATH_CASES[] = {
    {.name = "path-last-two-folders",
     .tree = deep_tree(),
     .args = {"/S", "/F:L2", "/B", "/A:-D", "a"},
     .out = exact("b\\c\\file.txt\n")},
    {.name = "path-last-folder",
     .tree = deep_tree(),
     .args = {"/S", "/F:L", "/B", "/A:-D", "a"},
     .out = exact("c\\file.txt\n")},
    {.name = "path-first-component",
     .tree = deep_tree(),
     .args = {"/S", "/F:L1-", "/B", "/A:-D"},
     .out = exact("C:\\file.txt\nC:\\top.txt\n")},
    {.name = "path-shortened-to-a-length",
     .tree = {file_node(LONG_FILE, "x")},
     .args = {"/S", "/F:F20", "/B", "/A:-D"},
     .check =
         [](const RunResult& r, Fixture& fx) {
           // The beginning, the marker and the last folder: 20 characters before the name.
           std::string full = fx.winpath(LONG_FILE);
           ASSERT_EQ(lines(r.out).size(), 1u) << r;
           // 10 characters of the path, 3 of the marker and 7 of "\third\" make the 20 that /F:F20
           // allows; the file name is not counted.
           EXPECT_EQ(lines(r.out)[0], full.substr(0, 10) + "<.>\\third\\file.txt") << r;
         }},
    {.name = "path-shortened-on-the-left",
     .tree = {file_node(LONG_FILE, "x")},
     .args = {"/S", "/F:F20-", "/B", "/A:-D"},
     .check =
         [](const RunResult& r, Fixture& fx) {
           // The text through the second separator, the marker and the end of the path.
           std::string full = fx.winpath(LONG_FILE);
           // Index just past the second separator. For a path starting "C:\tmp\" the separators
           // are at 2 and 6, so second is 7.
           size_t second = full.find('\\', full.find('\\') + 1) + 1;
           // Removes the 8 characters of "file.txt" and keeps the separator before it.
           std::string folder = full.substr(0, full.size() - 8);
           // The tail gets what the head and the marker leave of 20: with second = 7 that is 10
           // characters. The sum needs second to be at most 17, since the arithmetic is unsigned.
           std::string tail = folder.substr(folder.size() - (20 - second - 3));
           ASSERT_EQ(lines(r.out).size(), 1u) << r;
           EXPECT_EQ(lines(r.out)[0], full.substr(0, second) + "<.>" + tail + "file.txt") << r;
         }},
};
INSTANTIATE_TEST_SUITE_P(Paths, E2ETable, ::testing::ValuesIn(PATH_CASES), case_name);

}  // namespace
}  // namespace e2e
