#include "cmdline/help_table_form.h"
#include "cmdline/help_tables.h"

// Option lines put the switch in a column of 12 characters; letter tables in continuation lines
// start with a label word or 13 blanks and give two letters with their meanings per line.
constexpr const char* const BRIEF_HELP_TABLE[] = {
    "MOLQUEN [arguments] [drive:][path][filename1...]",
    "",
    "/?          Brief help (this list).",
    "/??         Full help: every switch with its values.",
    "/??-        Customized help: the switches selected with /??=.",
    "",
    "/[!p1 ...]  Exclude the files that match any of the patterns p1 ... (wildcards).",
    "/[Slo,hi]   List only files whose size lies from lo to hi bytes (K, M, G units allowed).",
    "/[Drange]   List only files whose date lies in the range (e.g. /[D-7] the last seven days).",
    "/3          Show the CRC-32 checksum of every file.",
    "/A          Show all files, hidden and system files included.",
    "/A:attribs  Show only the files with these attributes (- before a letter excludes it).",
    "attributes   R read-only          H hidden",
    "             S system             D directory",
    "             A archive            J junction or link",
    "             C compressed         E encrypted",
    "/C          Show the compression percentage of compressed files.",
    "/F          Show one full path per line and nothing else.",
    "/J          Justify: the paths are aligned to the right, the names start in one column.",
    "/O:order    Sort by the letters of order (- before a letter reverses it).",
    "order        G folders first      N name",
    "             E extension          P path",
    "             S size               D date and time",
    "             U unsorted           R reverse the whole order",
    "             A plain name order   # numbers inside names by value",
    "/S[:n]      List subfolders too, to n levels (all levels without n).",
    "/T[+]       Show the attribute letters of every file (/T+ for more letters).",
    "/V[:cols]   Wide list in vertical columns (cols columns, or as many as fit).",
    "/V:V        Show the file version of every program file.",
    nullptr,
};

static_assert(sizeof(BRIEF_HELP_TABLE) / sizeof(BRIEF_HELP_TABLE[0]) == BRIEF_HELP_LINES + 1,
              "the brief help has 29 lines and an end marker");

namespace {

constexpr const char* const BRIEF_HELP_KEYS[] = {"/?",  "/??", "/??-", "/[!", "/[S", "/[D",
                                                 "/3",  "/A",  "/A:",  "/C",  "/F",  "/J",
                                                 "/O:", "/S",  "/T[+", "/V",  "/V:"};

static_assert(BRIEF_HELP_TABLE[0][0] == 'M' && !BRIEF_HELP_TABLE[1][0] &&
                  help_entries_follow(BRIEF_HELP_TABLE, 2, BRIEF_HELP_LINES, 5, BRIEF_HELP_KEYS,
                                      sizeof BRIEF_HELP_KEYS / sizeof BRIEF_HELP_KEYS[0]),
              "the brief help keeps its structure: usage, the help switches, an empty line and "
              "the short entries in order, with their letter tables");

}  // namespace
