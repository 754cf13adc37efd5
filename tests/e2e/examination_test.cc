// The columns that open a file for more than the directory search returns: links, unique IDs,
// owners, fragments, allocated sizes, streams, recent times, names in hexadecimal, junction
// targets, and what opening and closing leaves behind.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "harness.h"

namespace e2e {
namespace {

// The listing without times or the free-space lines: size column, the columns asked for, name.
std::vector<std::string> columns(std::vector<std::string> args) {
  // The two switches go in front of the caller's, so columns({"/@"}) yields /-T, /NF, /@. The list
  // is taken by value, so the insertion touches no other vector.
  args.insert(args.begin(), {"/-T", "/NF"});
  return args;
}

std::string owner_of_this_process() {
  // The buffer starts zeroed and gethostname gets one byte less than its size, so the text stays
  // terminated even if a long host name is cut.
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  const struct passwd* me = getpwuid(getuid());
  // getpwuid returns null for a user ID without an account; "?" then stands in for the name.
  return std::string(host) + "\\" + (me ? me->pw_name : "?");
}

// Puts a backslash before each character with a meaning in regular expressions, so that the text
// matches itself inside a pattern. The owner pc\me becomes pc\\me; unescaped, its \m would be read
// as an escape. The result belongs in patterns, not in exact comparisons.
std::string regex_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// A byte count with thousands separators, as the size column shows it.
std::string grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas go in from right to left, so an insertion never shifts a position still to come. For
  // 1234567, at = 4 gives 1234,567 and at = 1 gives 1,234,567. With three digits or fewer, at
  // starts at 0 or below and nothing is inserted.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// A socket "sock" beside the tree's other entries.
void bind_socket(Fixture& fx) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string path = fx.path("sock");
  // The path must be shorter than the array: copy() writes no terminator, so the zero byte after
  // the name has to come from the zeroed structure.
  if (path.size() >= sizeof address.sun_path) return fx.skip("the fixture path is too long");
  path.copy(address.sun_path, path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0)
    fx.skip("no socket can be made here");
  // Closing the descriptor does not remove the bound name, so the entry "sock" stays in the folder
  // for the listing to find.
  if (fd >= 0) close(fd);
}

void skip_without_allocation_map(Fixture& fx) {
  struct statfs volume;
  // Only a successful statfs that reports tmpfs skips the case; if the call itself fails, the case
  // runs.
  if (statfs(fx.root().c_str(), &volume) == 0 && volume.f_type == 0x01021994)  // tmpfs
    fx.skip("the file system of the fixtures keeps no allocation map");
}

// A folder of 998 files: with "." and ".." it counts 1,000 entries.
std::vector<Node> thousand_entries() {
  std::vector<Node> tree;
  // 998 files and the two dot entries make 1,000, the smallest count that needs a separator. With
  // fewer files the cases with and without /-C would expect the same digits.
  for (int i = 0; i < 998; ++i) tree.push_back(file_node("big/f" + std::to_string(i), ""));
  return tree;
}

// a.txt and b.txt are two names of one five-byte file, so both rows carry @2, while c.txt has a
// single link. The @2 filter and its reverse divide this tree between them: a.txt and b.txt on one
// side, sub and c.txt on the other.
std::vector<Node> linked_tree() {
  return {file_node("a.txt", "hello"), hardlink_node("b.txt", "a.txt"), file_node("c.txt", "x"),
          dir_node("sub")};
}

// Fixed expectations stand in .out; .check holds what has to be worked out at run time, such as
// the owner or the allocated size, or what compares two rows with each other. In the patterns,
// [\s\S]* spans any run of text including line ends, so headers and totals need not be spelled
// out.
const E2ECase EXAMINATION_CASES[] = {
    {.name = "links-show-the-hard-link-count",
     .tree = linked_tree(),
     .args = columns({"/@"}),
     .out = matches(R"([\s\S]*\n +5 @2  a\.txt\n +5 @2  b\.txt\n +1 @1  c\.txt\n[\s\S]*)"),
     .check = [](const RunResult& r,
                 Fixture&) { EXPECT_NE(r.out.find("<DIR>       sub\n"), std::string::npos) << r; }},
    {.name = "link-filter-keeps-multiply-linked-files",
     .tree = linked_tree(),
     .args = {"/&:@2", "/B"},
     .out = exact("a.txt\nb.txt\n")},
    {.name = "reversed-link-filter-keeps-the-others",
     .tree = linked_tree(),
     .args = {"/&-@2", "/B"},
     .out = exact("sub\nc.txt\n")},
    {.name = "unique-id-of-files-and-blanks-for-folders",
     .tree = linked_tree(),
     .args = columns({"/I"}),
     .out = has_line(R"( +1 [0-9A-F]{24} c\.txt)"),
     .check =
         [](const RunResult& r, Fixture&) {
           // The ID differs from run to run, so no fixed text can be expected: the rows of the two
           // hard links are picked out by their last six characters and compared with each other.
           std::string a, b;
           for (const std::string& line : lines(r.out)) {
             if (line.size() > 6 && line.substr(line.size() - 6) == " a.txt") a = line;
             if (line.size() > 6 && line.substr(line.size() - 6) == " b.txt") b = line;
           }
           // Dropping the last five characters takes off the name, a.txt or b.txt. What is left,
           // size and ID, has to be the same for two names of one file.
           EXPECT_EQ(a.substr(0, a.size() - 5), b.substr(0, b.size() - 5)) << "hard links: one ID";
           // Two blanks follow <DIR>, then 26 fill the place of the ID: 24 digits and the blank on
           // either side of them, as in the row of c.txt.
           EXPECT_TRUE(meets(has_line(" *<DIR>  " + std::string(26, ' ') + "sub"), r.out)) << r;
         }},
    {.name = "folders-get-no-handle-and-say-so-under-the-error-switch",
     .tree = {dir_node("sub")},
     .args = {"/I", "/!", "{root}\\s*"},
     .out =
         contains("Can't open {root}\\sub for examination: Access is denied. (Code 00000005)\n")},
    {.name = "owner-of-a-file",
     .tree = {file_node("mine", "")},
     .args = columns({"/Q"}),
     .check =
         [](const RunResult& r, Fixture&) {
           std::string owner = owner_of_this_process();
           // The owner column is 23 characters wide: a five-character pc\me gets 18 blanks, and a
           // longer owner is expected uncut. Padding has to come before escaping, because the
           // added backslashes would otherwise count towards the width.
           if (owner.size() < 23) owner += std::string(23 - owner.size(), ' ');
           EXPECT_TRUE(meets(has_line(" +0 " + regex_escaped(owner) + " mine"), r.out)) << r;
         }},
    {.name = "owner-without-an-account-is-unknown",
     .tree = {file_node("orphan", "")},
     .setup =
         [](Fixture& fx) {
           // Counts up from an arbitrary number until no account has it; a user ID that does have
           // an account would show a name instead of the question mark.
           uid_t unknown = 54321;
           while (getpwuid(unknown)) ++unknown;
           // chown is tried only as root, and the group argument -1 leaves the group as it is. If
           // the file cannot be given away, its owner would still have an account, so the case is
           // skipped.
           if (geteuid() != 0 || chown(fx.path("orphan").c_str(), unknown, -1) != 0)
             fx.skip("giving a file away needs root");
         },
     .args = {"/-T", "/NF", "/Q", "/!", "{root}\\orphan"},
     .out = matches("Can not LookupAccountSid length {root}\\\\orphan: No mapping between "
                    "account names and security IDs was done\\. \\(Code 00000534\\)\n"
                    "[\\s\\S]* +0 \\? {23}orphan\n[\\s\\S]*")},
    {.name = "fragments-of-an-empty-and-a-written-file",
     .tree = {file_node("empty", ""), size_node("data", 10000)},
     .setup = skip_without_allocation_map,
     .args = columns({"/_"}),
     .out = matches(R"([\s\S]*\n +10,000 +_[1-9][0-9]* data\n +0     _0 empty\n[\s\S]*)")},
    {.name = "fragment-pairs-of-cluster-and-length",
     .tree = {file_node("empty", ""), size_node("data", 10000)},
     .setup = skip_without_allocation_map,
     .args = columns({"/_:P"}),
     .out = matches(
         R"([\s\S]*\n +10,000 _[0-9]+x[0-9]+(,[0-9]+x[0-9]+)* data\n +0 _ empty\n[\s\S]*)")},
    {.name = "allocated-size-under-cluster-detection",
     .tree = {size_node("data", 10000), file_node("empty", "")},
     .args = columns({"/G", "/A:-D"}),
     .check =
         [](const RunResult& r, Fixture& fx) {
           struct stat st;
           ASSERT_EQ(stat(fx.path("data").c_str(), &st), 0);
           // st_blocks counts units of 512 bytes whatever the cluster size is. The value is
           // measured because it depends on the file system: with clusters of 4,096 bytes, 10,000
           // bytes take three of them, so 24 blocks and "12,288".
           std::string allocated = grouped(static_cast<uint64_t>(st.st_blocks) * 512);
           EXPECT_TRUE(meets(has_line(" +" + allocated + " data"), r.out)) << r;
           EXPECT_TRUE(meets(has_line(" {14}empty"), r.out)) << "nothing allocated: no size\n" << r;
         }},
    {.name = "streams-follow-their-file",
     .tree = {file_node("notes.txt", "0123456789"), file_node("other", "")},
     .setup = [](Fixture& fx) { fx.xattr("notes.txt", "user.comment", "hello"); },
     .args = columns({"/:"}),
     .out = matches(R"([\s\S]*\n +10 notes\.txt\n +5 notes\.txt:user\.comment:\$DATA\n +0 other\n)"
                    R"( +15 bytes in 2 files and 2 directories\.\n)")},
    {.name = "stream-rows-keep-the-columns-of-their-file",
     .tree = {file_node("notes.txt", "0123456789")},
     .setup = [](Fixture& fx) { fx.xattr("notes.txt", "user.comment", "hello"); },
     .args = {"/:", "/_", "/+DX", "/\\:#", "/X", "/K", "/M", "/A:-D"},
     .check =
         [](const RunResult& r, Fixture&) {
           // The line end in the search text keeps the stream's row out, since there a colon
           // follows the file name.
           size_t file_row = r.out.find("notes.txt\n");
           size_t stream_row = r.out.find("notes.txt:user.comment:$DATA");
           ASSERT_NE(file_row, std::string::npos) << r;
           ASSERT_NE(stream_row, std::string::npos) << r;
           // The column is the distance from the start of the row. If the row were the first of
           // the output, rfind would return npos, and npos + 1 wraps to 0, which is still the
           // right start.
           size_t file_column = file_row - (r.out.rfind('\n', file_row) + 1);
           size_t stream_column = stream_row - (r.out.rfind('\n', stream_row) + 1);
           EXPECT_EQ(file_column, stream_column) << "the stream's name stands under its file's\n"
                                                 << r;
         }},
    {.name = "stream-rows-take-the-colour-of-their-file",
     .tree = {file_node("notes.txt", "0123456789")},
     .setup = [](Fixture& fx) { fx.xattr("notes.txt", "user.comment", "hello"); },
     .args = {"/R:*ANSI", "/:", "/B", "/A:-D"},
     .env = {{"COLORDIR", "txt:green"}},
     .out = exact("\x1b[32;40mnotes.txt\x1b[37;40m\n"
                  "\x1b[32;40mnotes.txt:user.comment:$DATA\x1b[37;40m\n")},
    {.name = "streams-stay-with-their-file-under-a-name-sort",
     .tree = {file_node("a", "1"), file_node("a-b", "2")},
     .setup = [](Fixture& fx) { fx.xattr("a", "user.z", "abc"); },
     .args = {"/:", "/B", "/O:N"},
     .out = exact("a\na:user.z:$DATA\na-b\n")},
    {.name = "ungrouped-streams-sort-on-their-own",
     .tree = {file_node("a", "1"), file_node("a-b", "2")},
     .setup = [](Fixture& fx) { fx.xattr("a", "user.z", "abc"); },
     .args = {"/:-G", "/B", "/O:N"},
     .out = exact("a\na-b\na:user.z:$DATA\n")},
    {.name = "recent-facts-are-those-of-the-linked-file",
     .tree = {file_node("target", "12345", {.mtime = utc("2005-06-07 08:09:10")}),
              link_node("link", "target", {.mtime = utc("2001-02-03 04:05:06")})},
     .args = {"/NF", "/=", "{root}\\link"},
     .out = has_line(R"(06/07/2005 +08:09 +5 link)")},
    {.name = "without-recent-facts-the-link-shows-its-own",
     .tree = {file_node("target", "12345", {.mtime = utc("2005-06-07 08:09:10")}),
              link_node("link", "target", {.mtime = utc("2001-02-03 04:05:06")})},
     .args = {"/NF", "{root}\\link"},
     .out = has_line(R"(02/03/2001 +04:05 +0 link)")},
    {.name = "folder-count-with-thousands-separator",
     .tree = thousand_entries(),
     .args = {"/S", "/A:D", "/\\:#", "/-T", "/NF"},
     .out = has_line(R"( +<DIR> +\\1,000 big)")},
    {.name = "folder-count-without-thousands-separator",
     .tree = thousand_entries(),
     .args = {"/S", "/A:D", "/\\:#", "/-C", "/-T", "/NF"},
     .out = has_line(R"( +<DIR> +\\1000 big)")},
    {.name = "short-names-are-blank-here",
     .tree = {file_node("a.txt", "hello")},
     .args = columns({"/X"}),
     .out = has_line(R"( +5 {14}a\.txt)")},
    {.name = "uncompressed-file-saves-nothing",
     .tree = {file_node("a.txt", "hello")},
     .args = columns({"/C"}),
     .out = has_line(R"( +5  0% a\.txt)")},
    {.name = "name-length-and-hexadecimal-name",
     .tree = {file_node("a.txt", "hello")},
     .args = columns({"/N", "/#"}),
     .out = has_line(R"( +5    #5 61\.2E\.74\.78\.74 a\.txt)")},
    {.name = "junction-shows-its-target",
     .tree = {dir_node("sub/inner"), link_node("sub/jump", "inner"),
              link_node("up", "sub/../sub/inner")},
     .args = {"/B", "/A:D", "{root}\\sub\\j*", "{root}\\u*"},
     .out = exact("jump [{root}\\sub\\inner]\nup [{root}\\sub\\inner]\n")},
    // A FIFO, a device and a socket are examined for their facts only: never opened for their
    // content, which could block, act on the device or take a writer's data.
    {.name = "special-files-are-never-opened-for-their-content",
     .tree = {fifo_node("pipe"), link_node("null", "/dev/null")},
     .setup = bind_socket,
     .args = {"/-T", "/NF", "/A:-D", "/T:=", "/_", "/@", "/!"},
     .check =
         [](const RunResult& r, Fixture&) {
           // Each name needs both its own row, with size 0, _0 and @1, and its own refusal, so a
           // message about one entry cannot stand in for another's.
           for (const char* name : {"null", "pipe", "sock"}) {
             EXPECT_TRUE(meets(has_line(" +0 +_0 @1  " + std::string(name)), r.out)) << r;
             EXPECT_NE(r.out.find("Can't open " + std::string(name) +
                                  " and restore file times: Access is denied. (Code 00000005)\n"),
                       std::string::npos)
                 << r;
           }
         }},
};
// Every row becomes a test of its own, named through case_name. GoogleTest requires these names to
// differ within the suite, so a new row needs a new name.
INSTANTIATE_TEST_SUITE_P(Examination, E2ETable, ::testing::ValuesIn(EXAMINATION_CASES), case_name);

// Keeping the times (/T:=) puts back what the file had, also when the listed entry is a link
// whose own times differ.
TEST(Examination, KeepingTimesLeavesTheFileAsItWas) {
  Fixture fx;
  // The file's times have seven decimals and lie in other years than the link's, so times taken
  // from the link, or cut to whole seconds, would be noticed below.
  const Meta file_times = {.mtime = utc("2002-03-04 05:06:07.1234567"),
                           .atime = utc("2001-02-03 04:05:06.7654321")};
  fx.file("notes.txt", "content", file_times);
  fx.symlink("notes.txt", "link",
             {.mtime = utc("2010-01-01 00:00:00"), .atime = utc("2011-01-01 00:00:00")});
  fx.xattr("notes.txt", "user.comment", "hello");
  E2E_CHECK_FIXTURE(fx);
  for (const char* listed : {"notes.txt", "link"}) {
    // /: and /_ and /@ each ask for something beyond the plain directory entry. /! brings failures
    // into the output, so the exact comparison that follows also shows that there were none.
    RunResult r = fx.run({"/T:=", "/:", "/_", "/@", "/!", "/B", listed});
    ASSERT_EQ(r.status, 0) << r;
    EXPECT_EQ(r.out, std::string(listed) + "\n" + listed + ":user.comment:$DATA\n") << r;
    struct stat st;
    // stat is given notes.txt in both rounds, also when the link was listed: what must survive is
    // the times of the file behind the link.
    ASSERT_EQ(stat(fx.path("notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, file_times.atime.sec) << listed;
    // Fractions are compared in steps of 100 ns, the resolution of a Windows file time: .7654321 s
    // is 7,654,321 steps.
    EXPECT_EQ(st.st_atim.tv_nsec / 100, file_times.atime.nsec / 100) << listed;
    EXPECT_EQ(st.st_mtim.tv_sec, file_times.mtime.sec) << listed;
    EXPECT_EQ(st.st_mtim.tv_nsec / 100, file_times.mtime.nsec / 100) << listed;
  }
}

// Every handle is closed before the next entry: a listing of many more files than the process
// may open shows each of them.
TEST(Examination, ManyMoreFilesThanOpenHandlesAllowed) {
  Fixture fx;
  // Has to stay a multiple of 3. The loop gives a stream to i = 0, 3, ... 297, which is 100 files
  // and equals FILES / 3; with 301 files it would make 101 streams against an expected 100.
  constexpr int FILES = 300;
  for (int i = 0; i < FILES; ++i) {
    std::string name = "f" + std::to_string(1000 + i);
    fx.file(name, "x");
    if (i % 3 == 0) fx.xattr(name, "user.n", "v");
  }
  E2E_CHECK_FIXTURE(fx);
  RunOptions opts;
  // The limit on open files is set by a shell built-in and survives exec, so a shell has to start
  // the program.
  opts.program = "/bin/sh";
  // After -c and the script, the next argument becomes $0 and the others "$@", so the program gets
  // its switches unchanged. If ulimit fails, && keeps the program from starting and the shell ends
  // with an error status. The 32 descriptors include the standard three, so a handle kept for each
  // of the 300 files would soon exhaust them.
  RunResult r = fx.run({"-c", "ulimit -n 32 && exec \"$0\" \"$@\"", molquen_binary(), "/@", "/I",
                        "/:", "/_", "/!", "/-T", "/NF", "/A:-D"},
                       opts);
  ASSERT_EQ(r.status, 0) << r;
  int files = 0, streams = 0;
  for (const std::string& line : lines(r.out)) {
    // Streams are looked for first, so a stream's row counts as a stream whatever else its columns
    // hold. Headers and totals match neither test and are not counted.
    if (line.find(":user.n:$DATA") != std::string::npos) {
      ++streams;
    } else if (line.find(" @1  ") != std::string::npos) {
      ++files;
    }
  }
  EXPECT_EQ(files, FILES) << r;
  EXPECT_EQ(streams, FILES / 3) << r;
  // With /! a failed open is written into the listing, so running out of descriptors would show
  // here even if the row itself still appeared.
  EXPECT_EQ(r.out.find("Can't open"), std::string::npos) << r;
  EXPECT_EQ(r.err, "") << r;
}

}  // namespace
}  // namespace e2e
