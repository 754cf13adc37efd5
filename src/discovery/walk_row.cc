#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "discovery/walk_entry.h"
#include "output/color_console.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/size_column.h"
#include "output/time_render.h"

namespace {

bool is_folder_like(uint32_t attributes) {
  return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
}

void store_raw_facts(const WalkEntry* entry) {
  ListingRow* row = current_row();
  if (!row) return;
  row->access_time = entry->data.access_time;
  row->creation_time = entry->data.creation_time;
  row->write_time = entry->data.write_time;
  row->attributes = entry->data.attributes;
  row->size = entry->size;
}

// The size column marks folders and adds the bytes.
void count_in_totals(const WalkEntry* entry) {
  if (is_folder_like(entry->data.attributes)) {
    ++g_listing_totals.directories;
  } else {
    ++g_listing_totals.files;
  }
}

// Puts `text` in the case that /E or /L asks for, in place.
void apply_name_case(char* text) {
  if (g_settings.name_case == 0) return;
  for (; *text; ++text) *text = g_settings.name_case == 1 ? ascii_upper(*text) : ascii_lower(*text);
}

bool quoting_applies(const char* path, const char* name) {
  if (g_settings.quote_names == 1) return true;
  if (g_settings.quote_names == 2) return std::strchr(path, ' ') || std::strchr(name, ' ');
  return false;
}

void emit_path_and_name(const WalkEntry* entry) {
  char path[MAX_PATH_CHARS + 1];
  char name[MAX_NAME_CHARS + 1];
  bounded_format(path, sizeof path, "%s%s", entry->display_drive, entry->display_folder);
  bounded_format(name, sizeof name, "%s", entry->data.name);
  apply_name_case(path);
  apply_name_case(name);
  if (g_settings.name_limit > 0 && static_cast<int>(std::strlen(name)) > g_settings.name_limit) {
    name[g_settings.name_limit - 1] = 0x1A;
    name[g_settings.name_limit] = '\0';
  }
  emit_field(SHORT_NAME, "%-*s", g_settings.show_short_names ? 13 : 0, "");
  bool quote = quoting_applies(path, name);
  emit_field(PATH, quote ? "\"%s" : "%s", path);
  emit_field(NAME, quote ? "%s\"" : "%s", name);
}

void emit_junction_column(const WalkEntry* entry) {
  if (g_settings.show_junction_targets == 0) return;
  if (entry->annotation) emit_field(JUNCTION_TARGET, " [%s]", entry->annotation);
}

}  // namespace

// The columns of a row, in the order they appear in its text.
void emit_entry_row(WalkEntry* entry) {
  // An empty emission opens the row, so that its raw facts have a place before any column.
  emit_field(NO_SLOT, "%s", "");
  // [colour of the entry]
  if (g_settings.show_times)
    render_time_fields(entry->data.access_time, entry->data.creation_time, entry->data.write_time);
  store_raw_facts(entry);
  count_in_totals(entry);
  emit_size_column(nullptr, SIZE, entry->size, entry->data.attributes, &g_listing_totals.bytes);
  // The compressed size cannot be asked for yet: every entry counts as not compressed.
  emit_compression_column(nullptr, entry->size, entry->size, SIZE_NO_ATTRIBUTES);
  // [fragments]
  // [attribute letters]
  // [checksums]
  // [links]
  // [colour code]
  // [owner]
  // [unique id]
  // [version]
  // [description]
  // [folder count]
  // [name width]
  // [hexadecimal name]
  emit_path_and_name(entry);
  emit_junction_column(entry);
  reset_color();
  emit_field(NO_SLOT, "\n");
}
