// Colours by extension and attribute: ANSI sequences, terminal colours, the colour-code column,
// the ":C" colour filter, colour files and the messages of bad definitions.
#include <fstream>
#include <iterator>

#include "harness.h"

namespace e2e {
namespace {

// Spaces separate extensions that share a colour, semicolons separate definitions. There is no
// semicolon at the end, because the table below shows that one there is an error.
const char RED_GREEN[] = "exe com:bright red;txt:green";

std::vector<Node> colour_tree() {
  // The folder is named like a text file on purpose of the cases below: whether it takes the
  // colour of "dir" or of "txt" depends on which definition comes first.
  return {file_node("a.exe", ""), file_node("b.com", ""), file_node("c.txt", ""),
          file_node("d.doc", ""), file_node("noext", ""), dir_node("folder.txt")};
}

// "\x1b[" ... "m" around a name, as /R:*ANSI writes it with the default colour 7.
std::string ansi(const char* code, const char* name) {
  // The closing sequence sets white on black again instead of resetting the terminal; the cases
  // run on a terminal expect "\x1b[0m" in its place.
  return std::string("\x1b[") + code + "m" + name + "\x1b[37;40m";
}

// In a two-digit code the first digit is the background and the second the foreground, with 8
// added for bright: bright red is 0C, yellow on blue 16, and the default 07. ANSI numbers its
// colours differently, so red is 4 in the code but 31 in the sequence, and blue is 1 but 34.
// Exactly two hexadecimal digits are read as a code ("exe:0C"), while "0A0" is looked up as a
// word. Bad definitions and colour files that can't be opened end the run with status 3.
const E2ECase COLOR_CASES[] = {
    {.name = "ansi-sequences-around-coloured-rows-only",
     .tree = colour_tree(),
     .args = {"/B", "/A:-D", "/R:*ANSI"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact(ansi("1;31;40", "a.exe") + "\n" + ansi("1;31;40", "b.com") + "\n" +
                  ansi("32;40", "c.txt") + "\nd.doc\nnoext\n")},
    // The line limit ends the run before the next row is coloured, so no colour is left over.
    {.name = "line-limit-leaves-no-colour",
     .tree = colour_tree(),
     .args = {"/B", "/A:-D", "/R:*ANSI", "/>1"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact(ansi("1;31;40", "a.exe") + "\n")},
    {.name = "summary-only-writes-no-colours",
     .tree = colour_tree(),
     .args = {"/U", "/R:*ANSI"},
     .env = {{"COLORDIR", RED_GREEN}},
     .check =
         [](const RunResult& r, Fixture&) {
           EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r;
           // Makes sure the summary was written, since empty output would also contain no escape.
           EXPECT_NE(r.out.find("files"), std::string::npos) << r;
         }},
    {.name = "ansi-sequences-in-direct-mode",
     .tree = {file_node("c.txt", "")},
     .args = {"/B", "/O:U", "/R:*ANSI"},
     .env = {{"COLORDIR", "txt:bright white on red"}},
     .out = exact(ansi("1;37;41", "c.txt") + "\n")},
    {.name = "wide-cells-are-coloured",
     .tree = {file_node("a.exe", ""), file_node("d.doc", "")},
     .args = {"/W", "/R:*ANSI"},
     .env = {{"COLORDIR", RED_GREEN}},
     .check =
         [](const RunResult& r, Fixture&) {
           // The space follows the closing sequence, so the padding of the cell lies outside the
           // colour.
           size_t cell = r.out.find(ansi("1;31;40", "a.exe") + " ");
           EXPECT_NE(cell, std::string::npos) << r;
           // The coloured text is 23 characters long: 10 to switch on, 5 of name, 8 to restore.
           // Offset 20 is past the last escape character, at 15, so one found from there on would
           // belong to a later cell.
           EXPECT_EQ(r.out.find('\x1b', cell + 20), std::string::npos) << "d.doc is not coloured";
         }},
    {.name = "no-escapes-into-a-pipe-without-ansi",
     .tree = colour_tree(),
     .args = {"/B", "/A:-D"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact("a.exe\nb.com\nc.txt\nd.doc\nnoext\n")},
    {.name = "colouring-disabled",
     .tree = colour_tree(),
     .args = {"/B", "/A:-D", "/R:*ANSI", "/D"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact("a.exe\nb.com\nc.txt\nd.doc\nnoext\n")},
    {.name = "colour-table-emptied-then-refilled",
     .tree = colour_tree(),
     .args = {"/B", "/A:-D", "/R:*ANSI", "/D-", "/R:?doc:blue"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact("a.exe\nb.com\nc.txt\n" + ansi("34;40", "d.doc") + "\nnoext\n")},
    {.name = "hexadecimal-colour-codes",
     .tree = colour_tree(),
     .args = {"/+DX"},
     .env = {{"COLORDIR", "dir:yellow on blue;exe com:bright red;txt:green;.none:cyan"}},
     .check =
         [](const RunResult& r, Fixture&) {
           // Here "dir" is defined before "txt", so folder.txt gets 16 and not 02. The file
           // without an extension is matched by ".none", and d.doc, matched by nothing, shows the
           // default.
           for (const char* line : {":C16 folder.txt", ":C0C a.exe", ":C0C b.com", ":C02 c.txt",
                                    ":C07 d.doc", ":C03 noext"})
             EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r;
         }},
    {.name = "colour-code-words",
     .tree = colour_tree(),
     .args = {"/+D"},
     .env = {{"COLORDIR", "txt:green;dir:yellow on blue;exe com:bright red"}},
     .check =
         [](const RunResult& r, Fixture&) {
           // Now "txt" comes before "dir", so folder.txt is green like a text file. Words are cut
           // to three letters and padded to a common width: 10 characters and 7 spaces in the
           // first line, 14 and 3 in the second.
           for (const char* line : {":C GRE ON BLA       folder.txt", ":C BRI RED ON BLA   a.exe",
                                    ":C WHI ON BLA       d.doc"})
             EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r;
         }},
    {.name = "first-definition-wins",
     .tree = {file_node("c.txt", "")},
     .args = {"/+DX", "/R:?txt:red"},
     .env = {{"COLORDIR", "txt:green"}},
     .out = has_line(".*:C02 c\\.txt")},
    {.name = "colour-filter-lists-entries-of-that-colour",
     .tree = {file_node("dir/a.exe", ""), file_node("dir/c.txt", ""), file_node("dir/e.txt", ""),
              file_node("dir/d.doc", "")},
     .args = {"/B", "dir\\:Cgreen"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact("c.txt\ne.txt\n")},
    {.name = "colour-filter-with-the-default-colour",
     .tree = {file_node("dir/a.exe", ""), file_node("dir/d.doc", "")},
     .args = {"/B", "dir\\:CDEF"},
     .env = {{"COLORDIR", RED_GREEN}},
     .out = exact("d.doc\n")},
    {.name = "colour-file-definitions",
     .tree = {file_node("c.txt", ""), file_node("a.exe", ""), file_node("d.doc", ""),
              file_node("colors.ini",
                        "[colors]\r\nColorDir=txt:green\r\ntxt:red\r\ncolordir = exe:0C\n"
                        "ColorDirdoc:red\n")},
     .args = {"/+DX", "/R:colors.ini"},
     .check =
         [](const RunResult& r, Fixture&) {
           // Both ColorDir lines count, whatever their case, the spaces around "=" or the line
           // ending. The line "ColorDirdoc:red" has no "=" and defines nothing, so d.doc keeps 07,
           // and c.txt stays green despite the bare "txt:red" line.
           for (const char* line : {":C0C a.exe", ":C02 c.txt", ":C07 colors.ini", ":C07 d.doc"})
             EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r;
         }},
    {.name = "missing-colour-file",
     .args = {"/R:missing.ini"},
     .out = exact("Error opening color file missing.ini\n"),
     .err = contains("abnormal program termination"),
     .status = 3},
    {.name = "colour-file-that-is-a-folder",
     .tree = {dir_node("colors.ini")},
     .args = {"/R:colors.ini"},
     .out = exact("Error opening color file colors.ini\n"),
     .err = contains("abnormal program termination"),
     .status = 3},
    {.name = "colour-option-without-a-file",
     .args = {"/R:"},
     .out = matches("[\\s\\S]*\nNeed color file: /R:\n"),
     .status = 3},
    {.name = "definition-ending-in-a-semicolon",
     .env = {{"COLORDIR", "exe:red;"}},
     .out = exact("Malformed color definition for extensions :\nexe:red;\n"),
     .status = 3},
    {.name = "definition-without-a-colour",
     .args = {"/R:?exe:red;txt"},
     .out = exact("Malformed color definition for extensions txt:\nexe:red;txt\n"),
     .status = 3},
    {.name = "unknown-colour-word",
     .env = {{"COLORDIR", "exe:bright purple"}},
     .out = exact("Unknown color: purple (in bright purple)\n"),
     .status = 3},
    {.name = "three-hex-digits-are-words",
     .env = {{"COLORDIR", "exe:0A0"}},
     .out = exact("Unknown color: 0A0 (in 0A0)\n"),
     .status = 3},
    {.name = "invalid-regular-colour-pattern",
     .env = {{"COLORDIR", ".grep [a:red"}},
     .out = matches("[\\s\\S]*\n/R: or ColorDir= invalid regular pattern: '\\[a'\n"),
     .status = 3},
    {.name = "colours-on-a-terminal",
     .tree = {file_node("a.exe", ""), file_node("d.doc", "")},
     .args = {"/B"},
     .env = {{"COLORDIR", RED_GREEN}},
     .terminal = {24, 80, {}},
     .check =
         [](const RunResult& r, Fixture&) {
           EXPECT_NE(r.out.find("\x1b[1;31;40ma.exe\x1b[0m"), std::string::npos) << r;
           // From the uncoloured name to the end there is no escape, so the colour of a.exe does
           // not run on into the next row.
           EXPECT_EQ(r.out.find("\x1b", r.out.find("d.doc")), std::string::npos) << r;
         }},
    {.name = "output-file-named-at-a-terminal-gets-no-colours",
     .tree = {file_node("a.exe", ""), file_node("d.doc", "")},
     .args = {"/B", "/>:out.txt"},
     .env = {{"COLORDIR", RED_GREEN}},
     .terminal = {24, 80, {}},
     .check =
         [](const RunResult& r, Fixture& fx) {
           std::ifstream in(fx.path("out.txt"));
           // The stream-buffer iterator takes each byte, line breaks included, where a formatted
           // read would skip white space. The extra parentheses keep the declaration from being
           // parsed as a function.
           std::string listed((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
           // The line break directly after the name shows that no closing sequence was written
           // either.
           EXPECT_NE(listed.find("a.exe\n"), std::string::npos) << listed;
           EXPECT_EQ(listed.find('\x1b'), std::string::npos) << listed;
           (void)r;
         }},
    {.name = "ansi-on-a-terminal-restores-with-the-terminal-reset",
     .tree = {file_node("a.exe", ""), file_node("d.doc", "")},
     .args = {"/B", "/R:*ANSI"},
     .env = {{"COLORDIR", RED_GREEN}},
     .terminal = {24, 80, {}},
     .check =
         [](const RunResult& r, Fixture&) {
           // Even with /R:*ANSI the row ends in the terminal reset here, not in the "37;40"
           // sequence that the same switch writes into a pipe.
           EXPECT_NE(r.out.find("\x1b[1;31;40ma.exe\x1b[0m"), std::string::npos) << r;
           EXPECT_EQ(r.out.find("\x1b", r.out.find("d.doc")), std::string::npos) << r;
         }},
};
INSTANTIATE_TEST_SUITE_P(Color, E2ETable, ::testing::ValuesIn(COLOR_CASES), case_name);

}  // namespace
}  // namespace e2e
