// The version column of /V:type on PE programs: letters, custom names, single values, missing
// values, files without a version resource, the messages under /!, sorting and the format
// letter.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../facts/pe_builder.h"
#include "../facts/test_files.h"
#include "harness.h"

namespace e2e {
namespace {

// The sample program with its file version "1.2.3.4" replaced by another of the same length.
std::string with_file_version(const std::string& version) {
  std::string image = version_sample("pe32plus.exe");
  auto utf16 = [](const std::string& text) {
    std::string out;
    for (char c : text) out += std::string{c, '\0'};
    return out;
  };
  size_t at = image.find(utf16("1.2.3.4"));
  if (at != std::string::npos) image.replace(at, 14, utf16(version));
  return image;
}

// The listing without times or the free-space lines: size column, the columns asked for, name.
std::vector<std::string> columns(std::vector<std::string> args) {
  args.insert(args.begin(), {"/-T", "/NF"});
  return args;
}

const std::string PROGRAMS_64 = version_sample("pe32plus.exe");
const std::string PROGRAMS_32 = version_sample("pe32.exe");
const std::string PLAIN = version_sample("no-resources.exe");
const std::string NOT_AN_IMAGE = "%1 is not a valid Win32 application. (Code 000000C1)";

const E2ECase VERSION_CASES[] = {
    {.name = "version-file-version-padded",
     .tree = {file_node("app.exe", PROGRAMS_64), file_node("app32.exe", PROGRAMS_32)},
     .args = columns({"/V:V"}),
     .out = matches("[\\s\\S]*\n +1,440 1\\.2\\.3\\.4         app\\.exe\n"
                    " +1,392 1\\.2\\.3\\.4         app32\\.exe\n[\\s\\S]*")},
    {.name = "version-letters-in-order-upper-case",
     .tree = {file_node("app.exe", PROGRAMS_64)},
     .args = columns({"/V:vpm"}),
     .out = has_line(" +1,440 V'1\\.2\\.3\\.4' P'5\\.6' M'Example Ltd' app\\.exe")},
    {.name = "version-custom-names-and-missing-values",
     .tree = {file_node("app.exe", PROGRAMS_64)},
     .args = columns({"/V::Comments:I:Nothing"}),
     .out = has_line(" +1,440 Comments'' I'n/a' Nothing'n/a' app\\.exe"),
     .err = exact("")},
    {.name = "version-single-missing-value-is-blank",
     .tree = {file_node("app.exe", PROGRAMS_64)},
     .args = columns({"/V:I"}),
     .out = has_line(" +1,440 {17}app\\.exe")},
    {.name = "version-long-value-not-cut",
     .tree = {file_node("app.exe", PROGRAMS_64)},
     .args = columns({"/V:D"}),
     .out = has_line(" +1,440 A tool with a rather long description text app\\.exe")},
    {.name = "version-blank-without-resource",
     .tree = {file_node("plain.exe", PLAIN), file_node("notes.txt", "text\n"), dir_node("sub")},
     .args = columns({"/V:V", "/A"}),
     .out = matches("[\\s\\S]*\n +784 {17}plain\\.exe\n[\\s\\S]*"),
     .err = exact("")},
    {.name = "version-messages-under-bang",
     .tree = {file_node("plain.exe", PLAIN), file_node("notes.txt", "text\n"),
              file_node("app.exe", PROGRAMS_64), fifo_node("pipe")},
     .args = columns({"/V:VI", "/!", "/A:-D", "/ON"}),
     // Without a terminal the messages share standard output with the listing. The paths are
     // those of the search ("*" in the working folder).
     .check =
         [](const RunResult& r, Fixture&) {
           std::vector<std::string> expected = {
               "Can not get app.exe"
               " version string: The specified resource type cannot be found in the image "
               "file. (Code 00000715)",
               "Can not get notes.txt version size: " + NOT_AN_IMAGE,
               "Can not get pipe version size: " + NOT_AN_IMAGE,
           };
           std::vector<std::string> got;
           for (const std::string& line : lines(r.out))
             if (line.rfind("Can not get", 0) == 0) got.push_back(line);
           std::sort(got.begin(), got.end());
           EXPECT_EQ(got, expected) << r;
           EXPECT_NE(r.out.find("V'1.2.3.4' I'n/a' app.exe\n"), std::string::npos) << r;
         }},
    {.name = "version-sort-key",
     .tree = {file_node("a.exe", with_file_version("9.0.0.0")),
              file_node("b.exe", with_file_version("0.1.0.0")), file_node("c.exe", PLAIN)},
     .args = columns({"/V:V", "/O:V", "/B"}),
     .out = exact("c.exe\nb.exe\na.exe\n")},
    {.name = "version-format-letter",
     .tree = {file_node("a.exe", with_file_version("9.0.0.0"))},
     .args = columns({"/(V|N)"}),
     .out = has_line("9\\.0\\.0\\.0         \\|a")},
};
INSTANTIATE_TEST_SUITE_P(Version, E2ETable, ::testing::ValuesIn(VERSION_CASES), case_name);

// Images built for the case: a DLL in two languages shows its first translation; a program
// without a translation table shows the blank column, with a message under /!.
TEST(VersionBuilt, FirstTranslationAndMissingTranslationTable) {
  Fixture fx;
  std::string missing = pe_tools_missing();
  if (!missing.empty()) fx.skip("cannot build PE files: " + missing);
  fx.dir("bin");
  E2E_CHECK_FIXTURE(fx);  // a skip fails under MOLQUEN_E2E_STRICT
  std::string log;
  std::string two_languages =
      version_rc("0x407, 1252, 0x409, 1200",
                 string_table("040704E4", "      VALUE \"FileVersion\", \"2.0 deutsch\"\n") +
                     string_table("040904B0", "      VALUE \"FileVersion\", \"2.0 english\"\n"));
  ASSERT_TRUE(build_pe(fx.path("bin"), "lib.dll", two_languages, PeKind::PE32_PLUS_DLL, &log))
      << "broken fixture: " << log;
  std::string untranslated =
      "1 VERSIONINFO\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n"
      "    BEGIN\n      VALUE \"FileVersion\", \"3.0\"\n    END\n  END\nEND\n";
  ASSERT_TRUE(build_pe(fx.path("bin"), "app.exe", untranslated, PeKind::PE32_PROGRAM, &log))
      << "broken fixture: " << log;
  RunResult r = fx.run({"/-T", "/NF", "/V:V", "/!", "/ON", "bin\\*.exe", "bin\\*.dll"});
  ASSERT_EQ(r.status, 0) << r;
  EXPECT_NE(r.out.find("Can not get bin\\app.exe version info: The specified resource type "
                       "cannot be found in the image file. (Code 00000715)\n"),
            std::string::npos)
      << r;
  EXPECT_NE(r.out.find(" " + std::string(16, ' ') + "app.exe\n"), std::string::npos) << r;
  EXPECT_NE(r.out.find(" 2.0 deutsch     lib.dll\n"), std::string::npos) << r;
}

}  // namespace
}  // namespace e2e
