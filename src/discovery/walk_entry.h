// What the walk knows about one entry while it emits the entry's row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "discovery/examination.h"
#include "facts/content_ahead.h"
#include "platform/files.h"

// What the rows of a run show besides their default columns, looked up once for a folder's
// rows instead of at every row (the options do not change while a folder is listed).
struct RowPlan {
  bool times;                // the time fields (of entries that carry their times)
  bool extra_columns;        // any column of its own option: compression, owner, version ...
  bool attribute_column;     // the attribute letters
  size_t plain_size_digits;  // plain_size_digits() of the run
  bool names_as_they_are;    // names_shown_as_they_are below
  bool junction_column;      // the junction column (a row's annotation or link target)
};

// The plan of the options as they stand.
RowPlan current_row_plan();

struct WalkEntry {
  FindData data;
  const RowPlan* plan;    // the folder's plan, or nullptr to look the options up for the row
  const char* full_path;  // drive, folder and name
  const char* drive;      // the drive and folder of the search, as the walk split them
  const char* folder;
  const char* display_drive;  // the path column's drive and folder ("" under /F:N)
  const char* display_folder;
  size_t display_drive_length;  // their lengths, and that of the name, measured once
  size_t display_folder_length;
  size_t name_length;
  const char* annotation;  // shown in the junction column, or nullptr
  uint64_t size;           // the size shown and added to the totals
  uint32_t folder_count;   // entries inside a folder walked for totals
  bool size_from_walk;
  bool ftp;
  // The search filled only the name and the entry type (times and size are 0): the row leaves
  // out the columns that nothing of the run shows.
  bool names_only;
  // Examination: the handle (none when nothing needed it or it could not be opened), and
  // whether the by-handle facts below were read.
  ExaminationHandle handle;
  bool facts_valid;
  bool examined;  // a handle was opened before the row
  // What the search's workers read of the file ahead, once the row's checks found it current;
  // nullptr when the row reads the file itself.
  ContentAhead* ahead;
  // The times that closing the handle puts back under /T:=, and the by-handle facts: written
  // when the entry is examined and read only while its handle is open or `facts_valid`, so that
  // clearing an entry leaves them as they are.
  FileTimes handle_times;
  FileFacts facts;
};

static_assert(std::is_standard_layout_v<WalkEntry> && std::is_trivially_copyable_v<WalkEntry> &&
                  offsetof(WalkEntry, data) == 0,
              "an entry starts with its search data and is cleared by its bytes");

// Clears every field of `entry` but its search data, which the search fills (all its facts
// and names), and the examination's times and facts, which only an examination fills: clearing
// the whole entry would write its name buffer for every entry.
inline void clear_walk_entry_state(WalkEntry* entry) {
  constexpr size_t REST = offsetof(WalkEntry, plan);
  constexpr size_t EXAMINED = offsetof(WalkEntry, handle_times);
  std::memset(reinterpret_cast<char*>(entry) + REST, 0, EXAMINED - REST);
}

// Emits the row of a selected entry, column by column, ending with the row end.
void emit_entry_row(WalkEntry* entry);

// The displayed path (drive and folder) and the name as the entry's row shows them, in the case
// of /E or /L, before /Z shortens the name. `path` has room for MAX_PATH_CHARS + 1 bytes, `name`
// for MAX_NAME_CHARS + 1.
void shown_path_and_name(const WalkEntry* entry, char* path, char* name);
