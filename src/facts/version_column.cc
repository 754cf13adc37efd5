/*
 * Builds the version column in two stages, so that a file can be read at one time and shown at
 * another. read_version_information only fills a VersionRead with the size, the block and the
 * error codes. emit_version turns that record into the VERSION field: it takes the first
 * translation entry, then fill_column queries a value for each item of the type string and appends
 * it to a growing buffer. Once a type string is set, a call of version_column emits exactly one
 * field or ends the run.
 */
#include "facts/version_column.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "facts/content_ahead.h"
#include "output/listing_rows.h"
#include "platform/errors.h"
#include "platform/version_info.h"

namespace {

struct VersionLetter {
  char letter;
  const char* name;
};

const VersionLetter VERSION_LETTERS[] = {
    {'C', "Comments"},        {'I', "InternalName"},     {'N', "ProductName"},
    {'M', "CompanyName"},     {'L', "LegalCopyright"},   {'P', "ProductVersion"},
    {'D', "FileDescription"}, {'T', "LegalTrademarks"},  {'U', "PrivateBuild"},
    {'V', "FileVersion"},     {'F', "OriginalFilename"}, {'S', "SpecialBuild"},
    {'B', "Build"},
};
static_assert(sizeof VERSION_LETTERS / sizeof VERSION_LETTERS[0] == 13, "13 version letters");

constexpr const char* OWN_SOURCE_NAME = "molquen";

void emit_blank() {
  emit_field(VERSION, "%-15s ", "");
}

// The column text, grown as values are appended.
struct ColumnText {
  char* text;
  size_t length;
  size_t room;
};

void append(ColumnText* column, const char* part, size_t n) {
  // The extra byte is for the terminator. Asking for twice the need spares later appends a
  // reallocation: with 3 bytes stored and 6 to add, 10 are needed and 20 requested.
  if (column->length + n + 1 > column->room) {
    size_t room = (column->length + n + 1) * 2;
    void* grown = counted_realloc(column->text, room);
    if (!grown) {
      std::fputs(
          "Can't get version information because of memory allocation error. Try removing "
          "/V:\n",
          message_stream());
      fatal_exit();
    }
    column->text = static_cast<char*>(grown);
    column->room = room;
  }
  std::memcpy(column->text + column->length, part, n);
  column->length += n;
  column->text[column->length] = '\0';
}

void append_text(ColumnText* column, const char* text) {
  append(column, text, std::strlen(text));
}

// One item of the type string at `*p`: a letter, or ":" and a custom name up to the next colon
// (or the end). Fills the custom name (empty for a letter) and moves past the item.
char next_item(const char** p, char* custom, size_t room) {
  const char* s = *p;
  if (*s != ':') {
    *p = s + 1;
    custom[0] = '\0';
    return *s;
  }
  ++s;
  // In ":Foo:V" the name is "Foo" and its closing colon is consumed, so the next item is the
  // letter V. Two custom names in a row therefore need two colons between them, as in ":Foo::Bar".
  size_t n = std::strcspn(s, ":");
  bounded_format(custom, room, "%.*s", static_cast<int>(n), s);
  *p = s[n] == ':' ? s + n + 1 : s + n;
  return ':';
}

// The value named `name` under the translation, or nullptr after a message under /!.
const char* query_string(const void* block, uint32_t translation, const char* name,
                         const char* path) {
  // Large enough for the longest query: 16 bytes of prefix, 8 hex digits, 2 separators, a custom
  // name of at most 255 bytes and the terminator make 282.
  char query[512];
  bounded_format(query, sizeof query, "%s%08X\\\\%s", "\\StringFileInfo\\",
                 static_cast<unsigned>(translation), name);
  const void* value = nullptr;
  uint32_t length = 0;
  if (version_query_value(block, query, &value, &length)) return static_cast<const char*>(value);
  if (g_settings.show_hidden_errors)
    print_message("Can not get %s version string: %s\n", path, format_system_error(last_error()));
  return nullptr;
}

void fill_column(const void* block, uint32_t translation, const char* path, ColumnText* column) {
  const char* types = g_settings.version_types;
  // A lone letter shows the bare value, "V" giving 1.2; "VN" gives V'1.2' N'Foo'. The test counts
  // characters, not items, so a single custom name such as ":Build" still gets its name and
  // quotes.
  bool single = std::strlen(types) == 1;
  char custom[256];
  for (const char* p = types; *p;) {
    bool first = p == types;
    char letter = next_item(&p, custom, sizeof custom);
    const char* name = custom;
    if (letter != ':') {
      name = version_value_name(letter);
      if (!name) {
        std::fprintf(message_stream(), "%s (%u): Can't handle /V:%c\n", OWN_SOURCE_NAME,
                     static_cast<unsigned>(__LINE__), letter);
        fatal_exit();
      }
    }
    const char* value = query_string(block, translation, name, path);
    if (single) {
      // A missing value leaves the column blank here, while the quoted form below shows n/a to
      // keep its items distinguishable.
      append_text(column, value ? value : "");
      continue;
    }
    if (!first) append_text(column, " ");
    char prefix[2] = {ascii_upper(letter), '\0'};
    append_text(column, letter == ':' ? custom : prefix);
    append_text(column, "'");
    append_text(column, value ? value : "n/a");
    append_text(column, "'");
  }
}

// The first entry of the translation table: its language word times 65536 plus its code-page
// word. False with the last error set when the table is missing or empty.
bool first_translation(const void* block, uint32_t* translation) {
  const void* value = nullptr;
  uint32_t length = 0;
  if (!version_query_value(block, "\\VarFileInfo\\Translation", &value, &length)) return false;
  // An entry is two 16-bit words; a shorter table would make the copy below read past its end.
  if (length < 4) {
    // The query itself succeeded, so the error that emit_version reports through last_error() has
    // to be set here.
    set_last_error(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  uint8_t entry[4];
  // Copied bytewise, so the table needs no alignment. The words are little-endian: 09 04 B0 04
  // becomes 0x040904B0, with the language in the upper half, and query_string prints it as
  // "040904B0".
  std::memcpy(entry, value, sizeof entry);
  *translation = static_cast<uint32_t>(entry[0] | entry[1] << 8) * 65536u +
                 static_cast<uint32_t>(entry[2] | entry[3] << 8);
  return true;
}

// The column of a file from what was read of it, with the messages of /! for what failed.
void emit_version(const char* path, const VersionRead& version) {
  if (version.size == 0) {
    uint32_t error = version.size_error;
    // These two errors mean that the file simply has no version information, which is no failure
    // worth a message even under /!.
    if (error != ERROR_RESOURCE_DATA_NOT_FOUND && error != ERROR_RESOURCE_TYPE_NOT_FOUND &&
        g_settings.show_hidden_errors)
      print_message("Can not get %s version size: %s\n", path, format_system_error(error));
    return emit_blank();
  }
  uint32_t translation = 0;
  if (!version.read) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get %s version: %s\n", path, format_system_error(version.read_error));
  } else if (!first_translation(version.block, &translation)) {
    if (g_settings.show_hidden_errors)
      print_message("Can not get %s version info: %s\n", path, format_system_error(last_error()));
  } else {
    ColumnText column = {nullptr, 0, 0};
    // Appending nothing allocates the buffer and writes its terminator, so column.text is a valid
    // string even when the type string is empty and fill_column appends nothing.
    append(&column, "", 0);
    fill_column(version.block, translation, path, &column);
    emit_field(VERSION, "%-15s ", column.text);
    counted_free(column.text);
    return;
  }
  emit_blank();
}

}  // namespace

const char* version_value_name(char letter) {
  char upper = ascii_upper(letter);
  for (const VersionLetter& entry : VERSION_LETTERS)
    if (entry.letter == upper) return entry.name;
  return nullptr;
}

bool read_version_information(const char* path, VersionRead* out, void* (*alloc)(size_t)) {
  *out = {0, 0, false, 0, nullptr};
  out->size = file_version_info_size(path);
  // Not a failure for the caller: the result is false only when `alloc` fails. Whether there is
  // anything to show is told by `size` and `read`.
  if (out->size == 0) {
    out->size_error = last_error();
    return true;
  }
  out->block = alloc(out->size);
  if (!out->block) return false;
  out->read = file_version_info(path, out->size, out->block);
  // Kept in the record because the message may be printed much later, when last_error() could
  // belong to another call. The block stays set after a failed read and still has to be freed.
  if (!out->read) out->read_error = last_error();
  return true;
}

void version_column(const char* path, const VersionRead* ahead) {
  if (!g_settings.version_types) return;
  if (!path) return emit_blank();
  VersionRead fresh;
  if (!ahead) {
    bool allocated;
    {
      // Reading the file is no formatting for the /Y report.
      FormatPause facts;
      // The inner scope ends the pause before emit_version does its formatting.
      allocated = read_version_information(path, &fresh, counted_alloc);
    }
    if (!allocated) {
      std::fputs("Out of memory\n", message_stream());
      fatal_exit();
    }
  }
  emit_version(path, ahead ? *ahead : fresh);
  // Only the block read here is freed; the one in `ahead` stays with whoever read it.
  if (!ahead) counted_free(fresh.block);
}
