#include "output/stream_rows.h"

#include <cinttypes>
#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "control/failure.h"
#include "control/memory.h"
#include "output/attribute_column.h"
#include "output/checksum_columns.h"
#include "output/color_code_column.h"
#include "output/color_console.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/name_text.h"
#include "output/size_column.h"
#include "output/time_render.h"

namespace {

// The snapshots that stream rows refer to, released at the end of the run.
ListingRow** g_snapshots = nullptr;
uint32_t g_snapshot_count = 0;
uint32_t g_snapshot_room = 0;

[[noreturn]] void out_of_memory() {
  print_message("Out of memory\n");
  fatal_exit();
}

void store_file_facts(const FindData* entry) {
  ListingRow* row = current_row();
  if (!row) return;
  row->access_time = entry->access_time;
  row->creation_time = entry->creation_time;
  row->write_time = entry->write_time;
  row->attributes = entry->attributes;
}

void emit_stream_sizes(const FindData* entry, uint64_t stream_size) {
  emit_size_column(nullptr, SIZE, stream_size, entry->attributes, &g_listing_totals.bytes);
  if (g_settings.compression_display == 2) {
    emit_size_column(nullptr, COMPRESSED, stream_size, entry->attributes, nullptr);
  } else if (g_settings.compression_display == 1) {
    emit_field(COMPRESSED, "%2" PRIu64 "%% ", static_cast<uint64_t>(0));
  }
  if (ListingRow* row = current_row()) row->compressed_size = stream_size;
}

// The columns that only a file has: blank, or unknown where the file's row shows a value. The
// fragment, colour-code and folder-count columns keep their width too, so that the stream's
// name stays under its file's name.
void emit_file_only_columns(uint16_t color) {
  if (g_settings.fragment_display != 0) emit_field(FRAGMENTS, "%6s ", "");
  emit_attribute_column(0);
  emit_checksum_columns(nullptr, nullptr, nullptr);
  if (g_settings.show_links) emit_field(LINKS, "%s", "    ");
  emit_color_code_column(color);
  if (g_settings.version_types) emit_field(VERSION, "%-15s ", "");
  if (g_settings.show_owner) emit_field(OWNER, "%-23s ", "?");
  if (g_settings.show_unique_id) emit_field(UNIQUE_ID, "%*s", 25, "");
  if (g_settings.show_descriptions) emit_field(DESCRIPTION, "%-40s", "");
  if (g_settings.show_folder_counts) emit_field(FOLDER_COUNT, "%11s ", "");
}

}  // namespace

ListingRow* take_row_snapshot() {
  if (direct_mode() || output_suppressed() || listing_row_count() == 0) return nullptr;
  const ListingRow& row = listing_rows()[listing_row_count() - 1];
  ListingRow* snapshot = static_cast<ListingRow*>(counted_alloc_zeroed(sizeof(ListingRow)));
  *snapshot = row;
  snapshot->capacity = row.write_pos + 1;
  snapshot->text = static_cast<char*>(counted_alloc_zeroed(snapshot->capacity));
  std::memcpy(snapshot->text, row.text, row.write_pos);
  // Its own spans too: the file's row may change its own later (the size column's padding).
  size_t span_bytes = row.span_count * sizeof(FieldSpan);
  snapshot->spans = static_cast<FieldSpan*>(counted_alloc_zeroed(span_bytes ? span_bytes : 1));
  if (span_bytes) std::memcpy(snapshot->spans, row.spans, span_bytes);
  snapshot->shares_spans = 0;
  snapshot->parent = nullptr;
  return snapshot;
}

void keep_row_snapshot(ListingRow* snapshot) {
  if (g_snapshot_count == g_snapshot_room) {
    uint32_t room = g_snapshot_room ? 2 * g_snapshot_room : 64;
    void* grown = counted_realloc(g_snapshots, room * sizeof(ListingRow*));
    if (!grown) out_of_memory();
    g_snapshots = static_cast<ListingRow**>(grown);
    g_snapshot_room = room;
  }
  g_snapshots[g_snapshot_count++] = snapshot;
}

void release_row_snapshot(ListingRow* snapshot) {
  if (!snapshot) return;
  counted_free(snapshot->text);
  counted_free(snapshot->spans);
  counted_free(snapshot);
}

void release_row_snapshots() {
  for (uint32_t i = 0; i < g_snapshot_count; ++i) release_row_snapshot(g_snapshots[i]);
  counted_free(g_snapshots);
  g_snapshots = nullptr;
  g_snapshot_count = g_snapshot_room = 0;
}

void emit_stream_row(ListingRow* snapshot, const FindData* entry, const char* full_path,
                     const char* display_path, const char* name, const char* stream_name,
                     uint32_t stream_name_length, uint64_t stream_size) {
  (void)full_path;  // the columns of a stream read nothing from the file itself
  // An empty emission opens the row, so that its raw facts have a place before any column.
  emit_field(NO_SLOT, "%s", "");
  // The stream takes its file's colour, from the file's attributes and name.
  uint16_t color = begin_entry_color(entry->attributes, entry->name);
  if (g_settings.show_times)
    render_time_fields(entry->access_time, entry->creation_time, entry->write_time);
  store_file_facts(entry);
  emit_stream_sizes(entry, stream_size);
  emit_file_only_columns(color);
  char stream[MAX_PATH_CHARS + 1];
  uint32_t length = stream_name_length < sizeof stream ? stream_name_length : sizeof stream - 1;
  std::memcpy(stream, stream_name, length);
  stream[length] = '\0';
  apply_name_case(stream);
  if (g_settings.show_name_length)
    emit_field(NAME_WIDTH, "%4u ", text_columns(stream, length) + text_columns(name));
  if (g_settings.show_hex_names) emit_hex_name({{name, std::strlen(name)}, {stream, length}});
  if (g_settings.show_short_names) emit_field(SHORT_NAME, "%-*s", 13, "");
  // The hexadecimal column has shown the bytes as they are; a terminal gets the safe form.
  char shown_path[MAX_PATH_CHARS + 1];
  char shown_name[2 * MAX_PATH_CHARS + 2];
  bounded_format(shown_path, sizeof shown_path, "%s", display_path);
  bounded_format(shown_name, sizeof shown_name, "%s%s", name, stream);
  make_safe_for_listing(shown_path);
  make_safe_for_listing(shown_name);
  emit_field(PATH, "%s", shown_path);
  emit_field(NAME, "%s", shown_name);
  if (g_settings.group_streams && !output_suppressed()) {
    if (ListingRow* row = current_row()) row->parent = snapshot;
  }
  reset_color();
  emit_field(NO_SLOT, "\n");
}
