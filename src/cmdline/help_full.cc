// The full help: the usage line, the general notes and one entry per switch in the order of
// the vocabulary. Option lines give the switch in a column of 12 characters, then what it does;
// the lines after one, up to the next option line, continue its entry: sentences indented by 12
// blanks, and letter tables that start with a label word or 13 blanks and give two letters with
// their meanings per line, the second from column 34.
#include "cmdline/help_keys.h"
#include "cmdline/help_table_form.h"
#include "cmdline/help_tables.h"

constexpr const char* const FULL_HELP_TABLE[] = {
    FULL_HELP_USAGE,
    "",
    FULL_HELP_NOTES,
    "",
    "/?          Brief help: the switches used most.",
    "/??         Full help: every switch (this list; also man molquen).",
    "/??-        Customized help: this list without the switches hidden with /??=.",
    "/???        Help on the switches or *patterns that follow, instead of a listing: /??? /S "
    "shows the line of /S, /??? *junction* every line about junctions.",
    "",
    "/??=        Customize /??-: -/S:n hides the line of /S:n, +/S:n shows it again, - hides every "
    "line and + shows them all; /??= alone shows the state, + for shown and - for hidden.",
    "            The choice is kept per user in $XDG_CONFIG_HOME/molquen/registry (default "
    "~/.config/molquen/registry).",
    "/.          Toggle showing after each name the target of a symbolic link to a folder (a "
    "junction), as [target]; on by default, off under /F.",
    "/.:file     Read directory aliases from file, one name:=folder per line (/.:- reads standard "
    "input, /.: alone the aliases another program shares for this user); then name:path lists "
    "below that folder.",
    "/.:?name:=folder Define one directory alias, e.g. /.:?src:=/home/me/src makes src:*.c list "
    "/home/me/src/*.c.",
    "/,          Toggle the wait notice shown while an FTP server is slow to answer.",
    "/~          Toggle matching patterns against short (8.3) names too; Linux has no short names, "
    "so it changes nothing here.",
    "/,:ms       Show the FTP wait notice only after ms milliseconds (default 250).",
    "/!          Toggle showing the errors that are normally kept quiet (folders or files that "
    "cannot be read or examined).",
    "/@          Toggle a column with the number of hard links (@n).",
    "/=          Toggle reading the times and the size from the file itself instead of from the "
    "folder listing.",
    "/=:pattern  List only the rows whose finished text matches pattern; /=:!pattern leaves out "
    "the rows that match.",
    "/*          Toggle listing the current folder when no path is given (on by default).",
    "/*:abc      The three characters of FTP paths: separator, any-text and one-character wildcard "
    "(default /*?).",
    "/:          Toggle listing the streams of each file; here they are its extended attributes, "
    "shown as name:attribute:$DATA with their sizes.",
    "/:-G        List streams, and toggle keeping the streams of a file together right below it "
    "(on by default).",
    "/#          Toggle a column with the length of the shown path and name (#n).",
    "/\\          Toggle entering a folder named on the command line; off lists the folder entry "
    "itself.",
    "/\\:#        Toggle a column with the number of entries inside each folder (\\n), . and .. "
    "included; recurses to count.",
    "/\\:S        Toggle showing as the size of each folder the total size of the files below it; "
    "recurses to add.",
    "/+          Toggle the descriptions kept in the DESCRIPT.ION file of each folder.",
    "/_[:P|N]    Fragments of each file on disk (its extents): /_ or /_:N their number, /_:P the "
    "start and length of each.",
    "/>n         Stop after n lines of output.",
    "/>:file     Write the listing into file (/>:>file appends); messages still go to the "
    "terminal.",
    "/&          Toggle listing only the names that occur more than once among the listed entries.",
    "/&-         The reverse of /&: /&-kind lists only the entries that share the kind (see /&:) "
    "with no other entry.",
    "/&:kind     List only duplicates of a kind, or the entries with n or more links (@ alone: 2):",
    "multiple     N same name root     S same size",
    "             3 or C same CRC-32   5 or M same MD5",
    "             SHA1 same SHA-1      SHA224 same SHA-224",
    "             SHA256 same SHA-256  SHA384 same SHA-384",
    "             SHA512 same SHA-512  @n n or more links",
    "/[!p1 ...]  Leave out entries that match any of the patterns; one that begins with \\ is "
    "matched against the whole path, e.g. /[!*.o \\*\\.git\\*].",
    "/[Slo,hi]   List only files whose size lies from lo to hi: /[S10K,1M], /[S100,+50], /[S,1K], "
    "/[S4096] exactly; K M G T (1024) or k m g t (1000). A ? before lo makes the range one of "
    "several of which one must match.",
    "/[Drange]   List only entries whose date lies in range: /[D] today, /[D-7] the last seven "
    "days and today, /[Ddate] that day, /[Ddate,date], /[Ddate,+days], /[Ddate,] up to now.",
    "            A date is year-month-day or in the order of the locale, with @hour[:min[:sec]] "
    "after it if wanted; A, C or W before it picks the access, creation or write time, ? as for "
    "/[S.",
    "/[\\lo,hi]   List only folders holding from lo to hi entries, as /[S does for sizes.",
    "/{format}   The same as /(format).",
    "/(format)   Output format: the fields and literal texts in the order given, e.g. /(D S N) or "
    "/(-20F\" \"S); a field may start with a width and precision (-20, 8.3). Fields:",
    "format       P path               N name",
    "             F name and extension E extension",
    "             D first /T: time     S size",
    "             C compression        B attributes",
    "             TA TC TW a time      TYW TMW TDW TTW parts",
    "             O owner              @ links",
    "             MC CRC-32            MM MD5",
    "             MSHA1 ... MSHA512    V version",
    "             W width of name      H name in hex",
    "             I unique id          J or L link target",
    "             _ fragments          ; colour code",
    "             + description        \"text\" that text",
    "            Without a format a row holds the time, the size and the name, which is /(DSNE).",
    "/3          Toggle a column with the CRC-32 checksum of each file.",
    "/5          Toggle a column with the MD5 checksum of each file.",
    "/A          List everything: hidden entries (names that begin with a dot) and system entries "
    "(sockets, FIFOs, devices) too.",
    "/A:attribs  List by attributes: every letter given is required, +x makes x one of several, -x "
    "leaves x out; ++ and -- stay in force. /A:-D lists files only, /A:+H+S hidden or system.",
    "attributes   R read-only          H hidden (dot name)",
    "             S system             D directory",
    "             A archive            V device",
    "             N normal             T temporary",
    "             P sparse             J or L symbolic link",
    "             C compressed         O offline",
    "             I not indexed        E encrypted",
    "             U virtual",
    "            R: the owner may not write; S: sockets, FIFOs and devices; J: a symbolic link, "
    "with D when it points to a folder.",
    "/B          Bare listing: only the names, no header and no summary (with /S full paths).",
    "/B:f1;f2... Search the patterns given in each of the base folders f1;f2... (and below them "
    "with /S); shows full paths, no header and no summary.",
    "/C          Toggle a column with the space that file system compression saves, in percent.",
    "/C:type     Compression column:",
    "compression  P percent saved      B compressed bytes",
    "             N no column",
    "/-C         Toggle the thousands separators in numbers.",
    "/+D         Toggle a column with the colour of each entry in words (:C BRI GRE ON BLA).",
    "/+DX        Toggle a column with the colour of each entry in hexadecimal (:C0A).",
    "/D          Toggle the colours.",
    "/D-         Forget the colour definitions read so far, COLORDIR included.",
    "/D:letters  Debugging: P traces the reading of the arguments, C echoes them, A ends a failed "
    "run quietly with status 3 instead of an abort.",
    "            /D:! ends the run when a path finds nothing, with a level by the reason (1 for no "
    "such file); /D:!level=code1,code2... gives level for those hexadecimal system error codes.",
    "/D:run,sleep Duty cycle: work run milliseconds, then rest sleep milliseconds, to go easy on "
    "the disk.",
    "/D:run,sleep,class,thread The same with a priority: class IDLE, NORMAL, HIGH or REALTIME, "
    "thread REALTIME, HIGHEST, HIGH, NORMAL, LOW, LOWEST or IDLE (nice values here); "
    "/D:run,sleep,,thread keeps the class.",
    "            A priority above normal needs the right to raise it (root or CAP_SYS_NICE), else "
    "the run ends with an error.",
    "/E          Toggle names in upper case.",
    "/E:type     The exit status (error level) of the run:",
    "             E 0 (the default)    D folders shown",
    "             F files shown        N folders and files",
    "             B bytes shown        KB ... YB 1024^n",
    "             kb ... yb 1000^n     FC compressed files",
    "             SC bytes saved       BC compressed bytes",
    "             KBC ... YBC 1024^n   kbc ... ybc 1000^n",
    "             V version number     P process id",
    "             n the number n",
    "            The unit words are case-sensitive: KB is 1024 bytes, kb 1000 bytes, Kb is "
    "refused.",
    "/F          Only the full path of each entry, one per line.",
    "/F:type     How paths are shown:",
    "displaytype  G as typed           F full path",
    "             N no path            L last folder",
    "             Ln last n parts      Ln- first n parts",
    "             Gn or Fn n columns   G* or F* screen wide",
    "             G** or F** buffer    Gn- Fn- <.> at left",
    "/FTP:U      Ask for the FTP user name.",
    "            An argument ftp://[user[:password]@]host[:port]/path lists a folder of an FTP "
    "server; ftps:// uses TLS.",
    "/FTP:U:name The FTP user name (anonymous when none is given).",
    "/FTP:P      Ask for the FTP password, without echo.",
    "/FTP:P:pw   The FTP password; traces and echoes show it masked.",
    "/G          Sizes as the space allocated on disk instead of the length of each file.",
    "/G:n        Sizes rounded up to clusters of n bytes; /G:?n asks the file system and takes n "
    "where it cannot say.",
    "/H          Toggle hiding the . and .. entries.",
    "/I          Toggle a column with a unique id of each entry (device and inode numbers).",
    "/-L         Toggle following symbolic links to folders (junctions) while recursing; /-J and "
    "/NJ do the same.",
    "/-L:        Refused: the depth forms take J: /-J:n lists n levels and /-J:+n from level n, "
    "both without following junctions.",
    "/J          Justify: the paths are aligned to the right, so that the names start in one "
    "column.",
    "/K          Toggle the header (volume label and folder).",
    "/K:A        Toggle a header above the entries of every folder; /K:n is the same as /G:n.",
    "/L          Toggle names in lower case.",
    "/M          Toggle the summary.",
    "/M:type     Summary:",
    "summary      N none               L free space: listed",
    "             1 free space: 1 path A free space: all",
    "             T total, used, free",
    "/N          Toggle a column with each path and name in hexadecimal bytes.",
    "/N:pattern  Leave out entries whose name matches pattern (a leading \\ matches the whole "
    "path); /Npattern is the same.",
    "/NP:pattern Leave out entries whose path and name match pattern.",
    "/NB         Toggle the message about /B: folders that do not exist.",
    "/ND         Toggle entering hidden folders (names that begin with a dot) while recursing.",
    "/NE         Toggle the message that nothing matched.",
    "/NF         Toggle the bytes-free line of the summary.",
    "/NH         The same as /K.",
    "/NJ         Toggle following symbolic links to folders (junctions) while recursing.",
    "/NS         The same as /M.",
    "/NV         The same as /K.",
    "/O:order    Sort by the keys in order (default GNEP); - before a key reverses it:",
    "order        G folders first      N name",
    "             E extension          P path",
    "             S size               D first /T: time",
    "             TA TC TW a time      C compression",
    "             O owner              B attributes",
    "             @ links              ; colour code",
    "             + description        H name in hex",
    "             I unique id          J or L link target",
    "             MC CRC-32            MM MD5",
    "             MSHA1 ... MSHA512    V version",
    "             W width of name      \\ entry count",
    "             _ fragments          R reverse the rest",
    "             U no sorting         A plain text order",
    "             # numbers by value   ## digits only",
    "             X hex numbers",
    "            Numbers inside names compare by value unless A is given: file2 sorts before "
    "file10.",
    "/P          Toggle a pause after each screenful.",
    "/+P         Toggle waiting for a key before the program ends.",
    "/-P         Never wait for a key at the end, not even under a debugger.",
    "/P:p1;p2... Search the patterns p1;p2... in the base folders (see /B:; the current folder "
    "without one); /Pp1 is the same.",
    "/Path       Which program a name runs: the arguments are searched in the current folder, in "
    "each folder of PATH and among the registered applications (desktop entries).",
    "            The first file listed for a name is the one that runs.",
    "/PathE      As /Path, without the registered applications.",
    "/PathR      Search only the registered applications: the desktop entries of "
    "$XDG_DATA_HOME/applications and $XDG_DATA_DIRS.",
    "/PathExt    Search *ext for each extension ext of the PATHEXT variable.",
    "/PathExt:list The same with the extensions of list (.sh;.py).",
    "/Q          Toggle a column with the owner of each entry (host\\user).",
    "/Q:type     Quotes around path and name: A always, S when they hold a blank, N never.",
    "/R          Patterns are regular expressions (colour patterns stay wildcards); ::pattern "
    "makes one pattern a regular expression.",
    "/R:*        Regular expressions everywhere, colour patterns too.",
    "/R:*ANSI    Colours as ANSI escape sequences in the text, also into files and pipes (for less "
    "-R).",
    "/R:file     Read colour definitions from the lines of file that begin with ColorDir=.",
    "/R:?def     Add colour definitions: extensions or attribute names (DIR, HIDDEN, LINK ...), a "
    "colon and a colour, groups separated by ;, e.g. /R:?exe:0A;dir:BRIGHT.",
    "            .WIN, .GREP or .DEF among the extensions makes the later patterns wildcards, "
    "regular expressions or the default kind.",
    "/R:?color   The colour of everything else, in words or as two hex digits, e.g. /R:?1F.",
    "/-S         Toggle the size column.",
    "/S:form     Size column in another form:",
    "             F full size          A base 2 (K M G)",
    "             a base 10 (k m g)    .A .a with a decimal",
    "             SA sa scientific     EA ea engineering",
    "             I IEC units (KiB)    K ... Y in 1024^n",
    "             k ... y in 1000^n    B 512-byte blocks",
    "             b 256-byte blocks    W 2-byte words",
    "             Dn divided by n      C F R ceil floor round",
    "             .n places            :n column width",
    "            /S:K.2:10 gives kilobytes with two places in ten columns, /S:FK kilobytes rounded "
    "down.",
    "/S:*        Toggle a size column only as wide as the widest size shown.",
    "/SHA:n      Toggle a column with the SHA checksum of each file; n is 1, 224, 256, 384 or 512.",
    "/S          Toggle listing the subfolders too, at every level.",
    "/S:n        List the subfolders to n levels.",
    "/S:+n       List the entries from level n down (level 0 is the folder named).",
    "/T          Toggle a column with the attribute letters RHSADENTLPCOIVU.",
    "/T-         Toggle a column with the attribute letters RHSAD only.",
    "/T+[X?]     /T+X adds all attribute bits in hexadecimal, /T+? also the bits without a letter.",
    "/T+letters  An attribute column with these letters in this order (space, ?, X and "
    "RHSADENTLPCOIVU).",
    "/-T         Toggle the time column.",
    "/T:letters  Which times, and how:",
    "             A last access        C creation (birth)",
    "             W last write         = keep access times",
    "             F fractions          S seconds",
    "             M minutes            D days ago (toggle)",
    "             D:C days ago         D:Y day of the year",
    "             I:O ISO ordinal      I:W ISO week",
    "             I:C ISO calendar     I:T no : in times",
    "             L local time         L- offset of now",
    "             U UTC                N show the time now",
    "             O weekday (O- O+ O#) R raw number",
    "             X raw hexadecimal    Y year-month-day",
    "            /T:CWS shows the creation and write times to the second; /T:I:C gives ISO dates.",
    "/U          Toggle the summary alone, without the entries.",
    "/V          Toggle a wide listing in vertical columns.",
    "/V:cols     Vertical columns: n at most, -n exactly n, +n fitted to the buffer width.",
    "/V:letters  Version information of Windows programs (.exe, .dll):",
    "type         C comments           I internal name",
    "             N product name       M company name",
    "             L copyright          P product version",
    "             D description        T trademarks",
    "             U private build      V file version",
    "             F original name      S special build",
    "             B build              * every one",
    "             :Name: that string",
    "            Files without version information get an empty column.",
    "/W=         Wide listing with the whole row of each entry in every column.",
    "/W          Toggle a wide listing in columns; /W:n at most n columns, /W:-n exactly n, /W:+n "
    "fitted to the buffer width.",
    "            /W:+ uses the whole buffer width; /W:-3 gives three columns whatever the width.",
    "/X          Toggle a column with the short (8.3) names; always empty on Linux.",
    "/Y[:T|P|S]  Statistics at the end: times, memory and counts; the timer is the T time stamp "
    "counter, P performance counter or S system time.",
    "/Z[:n]      Cut names longer than n characters (12 by default); a cut name ends with a "
    "control mark.",
    nullptr,
};

namespace {

// The switch keys of the option lines, in table order. /\: and /D:run each name two lines.
constexpr const char* const FULL_HELP_KEYS[] = {
    "/?",     "/??",      "/??-",   "/???",     "/??=",      "/.",   "/.:",  "/.:?",
    "/,",     "/~",       "/,:",    "/!",       "/@",        "/=",   "/=:",  "/*",
    "/*:",    "/:",       "/:-G",   "/#",       "/\\",       "/\\:", "/\\:", "/+",
    "/_",     "/>n",      "/>:",    "/&",       "/&-",       "/&:",  "/[!",  "/[S",
    "/[D",    "/[\\",     "/{",     "/(",       "/3",        "/5",   "/A",   "/A:",
    "/B",     "/B:",      "/C",     "/C:",      "/-C",       "/+D",  "/+DX", "/D",
    "/D-",    "/D:",      "/D:run", "/D:run",   "/E",        "/E:",  "/F",   "/F:",
    "/FTP:U", "/FTP:U:",  "/FTP:P", "/FTP:P:",  "/G",        "/G:",  "/H",   "/I",
    "/-L",    "/-L:",     "/J",     "/K",       "/K:",       "/L",   "/M",   "/M:",
    "/N",     "/N:",      "/NP:",   "/NB",      "/ND",       "/NE",  "/NF",  "/NH",
    "/NJ",    "/NS",      "/NV",    "/O:",      "/P",        "/+P",  "/-P",  "/P:",
    "/Path",  "/PathE",   "/PathR", "/PathExt", "/PathExt:", "/Q",   "/Q:",  "/R",
    "/R:*",   "/R:*ANSI", "/R:",    "/R:?",     "/R:?color", "/-S",  "/S:",  "/S:*",
    "/SHA:",  "/S",       "/S:n",   "/S:+n",    "/T",        "/T-",  "/T+[", "/T+",
    "/-T",    "/T:",      "/U",     "/V",       "/V:cols",   "/V:",  "/W=",  "/W",
    "/X",     "/Y",       "/Z",
};

constexpr bool full_help_well_formed() {
  const char* const* table = FULL_HELP_TABLE;
  return same_text(table[0], FULL_HELP_USAGE) && !table[1][0] &&
         same_text(table[2], FULL_HELP_NOTES) && !table[3][0] &&
         same_text(table[4], "/?          Brief help: the switches used most.") &&
         table[FULL_HELP_LINES - 1][0] == '/' &&
         help_entries_follow(table, 4, FULL_HELP_LINES, 8, FULL_HELP_KEYS,
                             sizeof FULL_HELP_KEYS / sizeof FULL_HELP_KEYS[0]);
}

static_assert(sizeof FULL_HELP_TABLE / sizeof FULL_HELP_TABLE[0] == FULL_HELP_LINES + 1,
              "the full help has 228 lines and an end marker");
static_assert(sizeof FULL_HELP_KEYS / sizeof FULL_HELP_KEYS[0] == FULL_HELP_OPTION_LINES,
              "the full help has 123 option lines");
static_assert(full_help_well_formed(),
              "the full help keeps its structure: usage, notes, the switch keys in order, "
              "option lines in their column and continuation lines as sentences or letter tables");

}  // namespace
