#include <cstring>

#include "cmdline/settings.h"
#include "control/bounded_copy.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/examination.h"
#include "discovery/walk_entry.h"
#include "facts/descriptions.h"
#include "facts/version_column.h"
#include "output/attribute_column.h"
#include "output/checksum_columns.h"
#include "output/color_code_column.h"
#include "output/color_console.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/name_text.h"
#include "output/path_shortening.h"
#include "output/size_column.h"
#include "output/size_format.h"
#include "output/time_render.h"
#include "output/wide_layout.h"
#include "platform/errors.h"

namespace {

// A folder, or a link that leads to one (a junction). A link to a file and a dangling link are
// files: they count as files in the totals and add no folder marks.
bool is_folder_like(uint32_t attributes) {
  return counts_as_directory(attributes);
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

bool quoting_applies(const char* path, const char* name) {
  if (g_settings.quote_names == 1) return true;
  if (g_settings.quote_names == 2) return std::strchr(path, ' ') || std::strchr(name, ' ');
  return false;
}

// The short name, displayed path and name of a row, in the case of /E or /L.
struct ShownNames {
  char short_name[sizeof(FindData::short_name)];
  char path[MAX_PATH_CHARS + 1];
  char name[MAX_NAME_CHARS + 1];
};

void prepare_shown_names(const WalkEntry* entry, ShownNames* shown) {
  // Under /X the entry's short name; it is empty where the file system keeps none.
  const char* short_name = g_settings.show_short_names ? entry->data.short_name : "";
  bounded_join(shown->short_name, sizeof shown->short_name, {short_name});
  apply_name_case(shown->short_name);
  shown_path_and_name(entry, shown->path, shown->name);
}

void emit_compression(const WalkEntry* entry) {
  if (g_settings.compression_display != 1 && g_settings.compression_display != 2) return;
  // A folder adds no bytes of its own unless folder sizes are shown (a walked size stays out of
  // the byte total), so it adds none to the compressed bytes either.
  uint64_t size = entry->size;
  if (is_folder_like(entry->data.attributes) && !g_settings.show_folder_sizes) size = 0;
  uint64_t compressed = size;
  uint32_t kind = SIZE_NO_ATTRIBUTES;
  uint32_t attributes = entry->data.attributes;
  bool read_compressed;
  {
    FormatPause facts;
    read_compressed = !entry->ftp && (attributes & FILE_ATTRIBUTE_COMPRESSED) &&
                      compressed_file_size(entry->full_path, &compressed);
  }
  if (read_compressed) {
    kind = attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  } else {
    compressed = size;
  }
  emit_compression_column(&entry->handle, size, compressed, kind);
}

void emit_links(const WalkEntry* entry) {
  if (g_settings.show_links == 0) return;
  uint32_t links = entry->facts_valid ? entry->facts.links : 0;
  if (examination_handle_valid(&entry->handle) && links != 0) {
    emit_field(LINKS, "@%-2lu ", static_cast<unsigned long>(links));
  } else {
    emit_field(LINKS, "%s", "    ");
  }
}

void emit_owner(const WalkEntry* entry) {
  if (!g_settings.show_owner) return;
  char owner[2 * MAX_NAME_CHARS + 2];
  bool known;
  {
    FormatPause facts;
    known = !entry->ftp && read_owner(entry->full_path, owner, sizeof owner);
  }
  if (!known) std::strcpy(owner, "?");
  emit_field(OWNER, "%-23s ", owner);
}

void emit_unique_id(const WalkEntry* entry) {
  if (!g_settings.show_unique_id) return;
  if (examination_handle_valid(&entry->handle) && entry->facts_valid) {
    emit_field(UNIQUE_ID, "%08lX%08lX%08lX ",
               static_cast<unsigned long>(entry->facts.volume_serial),
               static_cast<unsigned long>(entry->facts.index_high),
               static_cast<unsigned long>(entry->facts.index_low));
  } else {
    emit_field(UNIQUE_ID, "%*s", 25, "");
  }
}

void emit_folder_count(const WalkEntry* entry) {
  if (!g_settings.show_folder_counts) return;
  char text[17] = "";
  if (entry->data.attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // At most 15 characters of the count follow the backslash.
    text[0] = '\\';
    if (g_settings.thousands_separator) {
      format_grouped(text + 1, sizeof text - 1, entry->folder_count);
    } else {
      bounded_format(text + 1, sizeof text - 1, "%u", entry->folder_count);
    }
  }
  emit_field(FOLDER_COUNT, "%11s ", text);
}

void emit_name_width(const ShownNames& shown) {
  if (!g_settings.show_name_length) return;
  char text[24];
  bounded_format(text, sizeof text, "#%u", text_columns(shown.path) + text_columns(shown.name));
  emit_field(NAME_WIDTH, "%5s ", text);
}

// The bytes of the short name, the displayed path and the name in hexadecimal.
void emit_hex_name_column(const ShownNames& shown) {
  if (!g_settings.show_hex_names) return;
  emit_hex_name({{shown.short_name, std::strlen(shown.short_name)},
                 {shown.path, std::strlen(shown.path)},
                 {shown.name, std::strlen(shown.name)}});
}

// /Z: a name wider than the limit keeps the characters that fit into one column less, cut
// between characters, and ends with the marker; a wide character that would stand across the
// cut leaves a blank, so that the name shown is exactly the limit wide.
void cut_long_name(char* name) {
  uint32_t limit = static_cast<uint32_t>(g_settings.name_limit);
  size_t length = std::strlen(name);
  if (text_columns(name, length) <= limit) return;
  uint32_t used = 0;
  size_t kept = text_prefix(name, length, limit - 1, &used);
  for (; used < limit - 1 && kept < length; ++used) name[kept++] = ' ';
  name[kept++] = 0x1A;
  name[kept] = '\0';
}

// The hexadecimal column has shown the bytes as they are; the path and the name reach a
// terminal in their safe form.
void emit_path_and_name(const WalkEntry* entry, ShownNames* shown) {
  char* name = shown->name;
  size_t path_length = make_safe_for_listing(shown->path);
  size_t name_length = make_safe_for_listing(name);
  if (g_settings.name_limit > 0) {
    cut_long_name(name);
    name_length = std::strlen(name);
  }
  // Without /X the short name is empty (it adds nothing before the path): it goes with the path
  // and the name.
  if (g_settings.show_short_names) emit_field(SHORT_NAME, "%-13s", shown->short_name);
  bool quote = quoting_applies(shown->path, name);
  // The screen-tied maximum counts what the row holds before its path.
  const char* path = shown->path;
  if (!paths_kept_whole()) {
    path = shorten_path(entry->ftp, shown->path, name);
    path_length = std::strlen(path);
  }
  if (quote) {
    if (!g_settings.show_short_names) emit_text(SHORT_NAME, "", 0);
    emit_field(PATH, "\"%s", path);
    emit_field(NAME, "%s\"", name);
  } else {
    SlotText texts[3] = {{SHORT_NAME, "", 0}, {PATH, path, path_length}, {NAME, name, name_length}};
    int first = g_settings.show_short_names ? 1 : 0;
    emit_texts(texts + first, 3 - first);
  }
}

// True when the row shows the path and the name exactly as the walk has them: no short name,
// case, quotes, cut, shortened path or terminal-safe form changes them, and no column before
// them reads them.
bool names_shown_as_they_are() {
  return !g_settings.show_short_names && g_settings.name_case == 0 && g_settings.quote_names != 1 &&
         g_settings.quote_names != 2 && g_settings.name_limit <= 0 &&
         !g_settings.show_name_length && !g_settings.show_hex_names && paths_kept_whole() &&
         !listing_on_terminal();
}

// True when a column of its own option is on: the compression and fragment columns before the
// attributes, and those between the attributes and the names.
bool extra_columns_on() {
  return g_settings.compression_display == 1 || g_settings.compression_display == 2 ||
         g_settings.fragment_display != 0 || any_checksum_wanted() || g_settings.show_links != 0 ||
         g_settings.color_display != 0 || g_settings.show_owner || g_settings.show_unique_id ||
         g_settings.version_types || g_settings.show_descriptions || g_settings.show_folder_counts;
}

// The path and the name copied straight from the entry into the open row; false where the row
// cannot take them so (direct mode, the row's limit, a path or name past its bound).
bool copy_names_into_row(const WalkEntry* entry) {
  size_t drive = entry->display_drive_length;
  size_t folder = entry->display_folder_length;
  size_t name = entry->name_length;
  if (drive + folder > MAX_PATH_CHARS || name > MAX_NAME_CHARS) return false;
  char* room = take_row_path_and_name(drive + folder, entry->data.name, name);
  if (!room) return false;
  // The path is empty where paths are not shown: no copies for it then.
  if (drive) std::memcpy(room, entry->display_drive, drive);
  if (folder) std::memcpy(room + drive, entry->display_folder, folder);
  return true;
}

// The target of a folder junction, read from its reparse data.
void emit_junction_target(const WalkEntry* entry) {
  ExaminationHandle handle;
  ReparsePoint* reparse = static_cast<ReparsePoint*>(counted_alloc_zeroed(sizeof(ReparsePoint)));
  bool read;
  uint32_t error;
  {
    FormatPause facts;
    open_reparse_point(entry->full_path, &handle);
    read = read_reparse_point(&handle, entry->full_path, reparse);
    error = last_error();
    if (examination_handle_valid(&handle)) close_examination_handle(&handle);
  }
  if (read) {
    make_safe_for_listing(reparse->substitute_name + 4);
    emit_field(JUNCTION_TARGET, " [%s]", reparse->substitute_name + 4);
  } else if (g_settings.show_hidden_errors) {
    print_message("Can't get junction resolution for %s: %s\n", entry->full_path,
                  format_system_error(error));
  }
  counted_free(reparse);
}

void emit_junction_column(const WalkEntry* entry) {
  if (g_settings.show_junction_targets == 0) return;
  constexpr uint32_t JUNCTION = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (entry->annotation) {
    emit_field(JUNCTION_TARGET, " [%s]", entry->annotation);
  } else if (!entry->ftp && (entry->data.attributes & JUNCTION) == JUNCTION) {
    emit_junction_target(entry);
  }
}

}  // namespace

void shown_path_and_name(const WalkEntry* entry, char* path, char* name) {
  bounded_join(path, MAX_PATH_CHARS + 1, {entry->display_drive, entry->display_folder});
  bounded_join(name, MAX_NAME_CHARS + 1, {entry->data.name});
  apply_name_case(path);
  apply_name_case(name);
}

namespace {

// The columns of their own options that stand between the attributes and the end of the
// examination: they read the open file.
void emit_examined_columns(const WalkEntry* entry, uint16_t color) {
  if (any_checksum_wanted())
    emit_checksum_columns(&entry->handle, entry->full_path, &entry->data,
                          entry->ahead && entry->ahead->has_digests ? entry->ahead : nullptr);
  emit_links(entry);
  emit_color_code_column(color);
  emit_owner(entry);
  emit_unique_id(entry);
}

// The columns of their own options after the examination, before the names: they read by name.
void emit_named_columns(const WalkEntry* entry) {
  version_column(entry->ftp ? nullptr : entry->full_path,
                 entry->ahead && entry->ahead->has_version ? &entry->ahead->version : nullptr);
  if (g_settings.show_descriptions) {
    const char* description = nullptr;
    {
      FormatPause facts;
      description = find_description(entry->drive, entry->folder, entry->data.name);
    }
    // The "%-40s" column, its width given as an argument: the row store pads such a text
    // itself instead of going through printf.
    emit_field(DESCRIPTION, "%-*s", 40, description);
  }
  emit_folder_count(entry);
}

}  // namespace

RowPlan current_row_plan() {
  const char* letters = g_settings.attribute_letters;
  return {g_settings.show_times && !wide_cells_need_no_times(),
          extra_columns_on(),
          letters != nullptr && *letters != '\0',
          plain_size_digits(),
          names_shown_as_they_are(),
          g_settings.show_junction_targets != 0};
}

// The columns of a row, in the order they appear in its text.
void emit_entry_row(WalkEntry* entry) {
  RowPlan own;
  const RowPlan& plan = entry->plan ? *entry->plan : (own = current_row_plan());
  bool extra = plan.extra_columns;
  if (extra && g_settings.show_descriptions) prefetch_description(entry->data.name);
  begin_row();
  uint16_t color = begin_entry_color(entry->data.attributes, entry->data.name);
  if (plan.times && !entry->names_only)
    render_time_fields(entry->data.access_time, entry->data.creation_time, entry->data.write_time);
  store_raw_facts(entry);
  count_in_totals(entry);
  if (!entry->names_only) {
    // A file's plain size goes the short way, under the form that the plan found once.
    bool plain = plan.plain_size_digits > 0 && !(entry->data.attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!plain || !emit_plain_size(entry->size, plan.plain_size_digits, &g_listing_totals.bytes))
      emit_size_column(&entry->handle, SIZE, entry->size, entry->data.attributes,
                       &g_listing_totals.bytes);
  } else if (entry->data.attributes & FILE_ATTRIBUTE_DIRECTORY)
    emit_text(DIRECTORY_MARK, "", 0);
  if (extra) {
    emit_compression(entry);
    if (g_settings.fragment_display != 0) read_fragments(&entry->handle);
  }
  if (plan.attribute_column) emit_attribute_column(entry->data.attributes);
  if (extra) emit_examined_columns(entry, color);
  // The file is not needed after its unique ID: the version and description read by name.
  finish_examination(&entry->handle, entry->full_path, &entry->handle_times);
  if (extra) emit_named_columns(entry);
  if (!plan.names_as_they_are || !copy_names_into_row(entry)) {
    ShownNames shown;
    prepare_shown_names(entry, &shown);
    emit_name_width(shown);
    emit_hex_name_column(shown);
    emit_path_and_name(entry, &shown);
  }
  if (plan.junction_column) emit_junction_column(entry);
  reset_color();
  end_row();
}
