// Writes the manual page molquen.1 from the full help table: the usage line as the synopsis,
// the general notes as the description, every option line as a tagged paragraph, continuation
// sentences as paragraphs of their option and letter tables as indented lists, one letter with
// its meaning per line.
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdline/help_keys.h"
#include "cmdline/help_tables.h"
#include "control/version.h"

namespace {

// The text as roff input: backslashes and hyphens escaped, a leading dot or quote made literal.
std::string roff(const std::string& text) {
  std::string out;
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

bool table_row(const char* line) {
  size_t length = std::strlen(line);
  return length > 13 && line[13] != ' ' && !(line[0] == ' ' && line[12] != ' ');
}

void option_item(FILE* out, const char* line) {
  std::string text = line;
  size_t key = static_cast<size_t>(switch_key_end(line) - line);
  size_t blank = text.find(' ', key);
  size_t description = text.find_first_not_of(' ', blank);
  std::string syntax = text.substr(0, blank);
  std::fprintf(out, ".TP\n\\fB%s\\fR\n%s\n", roff(syntax).c_str(),
               roff(text.substr(description)).c_str());
}

// One row of a letter table: an optional label word, then one or two cells from columns 13
// and 34.
void table_cells(FILE* out, const char* line, bool* in_table) {
  std::string text = line;
  if (!*in_table) {
    std::fputs(".RS\n", out);
    std::string label = trimmed(text.substr(0, 13));
    if (!label.empty()) std::fprintf(out, ".PP\n\\fI%s\\fR:\n", roff(label).c_str());
    std::fputs(".RS 4\n.nf\n", out);
    *in_table = true;
  }
  std::string first = trimmed(text.substr(13, 21));
  std::fprintf(out, "%s\n", roff(first).c_str());
  if (text.size() > 34) std::fprintf(out, "%s\n", roff(trimmed(text.substr(34))).c_str());
}

void end_table(FILE* out, bool* in_table) {
  if (*in_table) std::fputs(".fi\n.RE\n.RE\n", out);
  *in_table = false;
}

void write_page(FILE* out) {
  std::fprintf(out, ".TH MOLQUEN 1 \"\" \"molquen %s\" \"User Commands\"\n", MOLQUEN_VERSION);
  std::fputs(
      ".SH NAME\nmolquen \\- list folders and files, with the switches of a Windows "
      "command prompt\n",
      out);
  // The usage line without its upper-case program name, left-adjusted.
  const char* usage = std::strchr(FULL_HELP_TABLE[0], ' ');
  std::fprintf(out, ".SH SYNOPSIS\n.ad l\n\\fBmolquen\\fR%s\n.ad b\n", roff(usage).c_str());
  std::fputs(
      ".SH DESCRIPTION\n"
      "molquen lists the entries of folders, FTP servers and program search paths, "
      "with their times, sizes, attributes, checksums and more. Switches begin with a "
      "slash and take letters in either case; quote them in the shell, since ? and * "
      "are its wildcards too, as in \\fBmolquen \\(aq/??\\(aq\\fR.\n.PP\n",
      out);
  std::fprintf(out, "%s\n", roff(trimmed(FULL_HELP_TABLE[2])).c_str());
  std::fputs(".SH OPTIONS\n", out);
  bool in_table = false;
  for (int i = 4; FULL_HELP_TABLE[i]; ++i) {
    const char* line = FULL_HELP_TABLE[i];
    if (line[0] == '/') {
      end_table(out, &in_table);
      option_item(out, line);
    } else if (line[0] == '\0') {
      end_table(out, &in_table);
    } else if (table_row(line)) {
      table_cells(out, line, &in_table);
    } else {
      end_table(out, &in_table);
      std::fprintf(out, ".IP\n%s\n", roff(trimmed(line)).c_str());
    }
  }
  end_table(out, &in_table);
  std::fputs(
      ".SH ENVIRONMENT\n"
      ".TP\n.B MOLQUEN\nArguments read before those of the command line.\n"
      ".TP\n.B COLORDIR\nColour definitions read before any /R: switch.\n"
      ".TP\n.B XDG_CONFIG_HOME\nWhere the help customization is kept (see FILES).\n"
      ".SH FILES\n"
      ".TP\n.I $XDG_CONFIG_HOME/molquen/registry\n"
      "The help customization of /??=, one folder per hidden switch "
      "(default \\fI~/.config/molquen/registry\\fR).\n"
      ".SH EXIT STATUS\n"
      "By default 0 for a run without errors and a nonzero level when a path could not "
      "be listed; /E: chooses another measure. 3 after help, a wrong command line or a "
      "failure.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output.1\n", argv[0]);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  write_page(out);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
