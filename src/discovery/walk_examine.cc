#include "discovery/walk_examine.h"

#include "cmdline/settings.h"
#include "discovery/examination.h"
#include "output/path_shortening.h"
#include "platform/limits.h"

namespace {

bool facts_wanted() {
  return g_settings.show_links != 0 || g_settings.show_unique_id || g_settings.show_latest;
}

// /= shows the most recent facts of the file itself (what a link leads to, a size that grew
// since the search) in place of the directory entry's.
void take_recent_facts(WalkEntry* entry) {
  entry->data.creation_time = entry->facts.creation_time;
  entry->data.access_time = entry->facts.access_time;
  entry->data.write_time = entry->facts.write_time;
  if (!entry->size_from_walk) entry->size = entry->facts.size;
}

// /&:@n keeps the entries with at least n links, /&-@n those with fewer.
bool passes_link_filter(const WalkEntry* entry) {
  int threshold = g_settings.show_links;
  if (threshold < 2) return true;
  uint32_t links = entry->facts_valid ? entry->facts.links : 0;
  bool enough = links >= static_cast<uint32_t>(threshold);
  return g_settings.duplicate_reverse ? !enough : enough;
}

// True when the digests are the only reason to open a file: content read ahead then stands in
// for the open. Under /T:= the row still opens the file to put its times back, and under /D:P
// to trace the open.
bool open_only_for_digests() {
  const Settings& s = g_settings;
  return !s.keep_access_time && !s.trace && s.show_links == 0 && !s.show_streams &&
         !s.show_unique_id && s.cluster_size >= 0 && s.fragment_display == 0 && !s.show_latest;
}

void drop_ahead(WalkEntry* entry) {
  release_content_ahead(entry->ahead);
  entry->ahead = nullptr;
}

// Keeps the content read ahead only for a file that is still the one that was read (checked
// through the row's handle when it has one), and its digests only where the row's handle could
// have read them.
void check_ahead(WalkEntry* entry, bool row_opened) {
  if (entry->ahead == nullptr) return;
  if (!content_ahead_current(entry->ahead, entry->full_path, &entry->handle))
    return drop_ahead(entry);
  bool readable =
      examination_handle_valid(&entry->handle) && entry->handle.access != EXAMINE_ATTRIBUTES;
  if (row_opened && !readable) entry->ahead->has_digests = false;
}

}  // namespace

bool examine_entry(WalkEntry* entry) {
  // An FTP entry is never opened, and it has no facts for the link filter either.
  if (entry->ftp || !g_settings.examination_needed) {
    if (entry->ahead) check_ahead(entry, false);
    return passes_link_filter(entry);
  }
  if (entry->ahead && entry->ahead->has_digests && open_only_for_digests()) {
    check_ahead(entry, false);
    if (entry->ahead) return passes_link_filter(entry);
  }
  entry->examined =
      open_for_examination(entry->full_path, &entry->data, &entry->handle, &entry->handle_times);
  check_ahead(entry, true);
  if (entry->examined && facts_wanted())
    entry->facts_valid = query_file_facts(&entry->handle, entry->full_path, &entry->facts);
  if (g_settings.show_latest && entry->facts_valid) take_recent_facts(entry);
  return passes_link_filter(entry);
}

void emit_entry_streams(WalkEntry* entry) {
  if (!g_settings.show_streams || !entry->examined) return;
  // The row has closed the first handle; a handle still open is never left behind.
  finish_examination(&entry->handle, entry->full_path, &entry->handle_times);
  if (!open_for_examination(entry->full_path, &entry->data, &entry->handle, &entry->handle_times))
    return;
  char path[MAX_PATH_CHARS + 1];
  char name[MAX_NAME_CHARS + 1];
  shown_path_and_name(entry, path, name);
  const char* shown = shorten_path(entry->ftp, path, name);
  read_streams(&entry->handle, &entry->handle_times, &entry->data, entry->full_path, shown, name);
}

void release_entry(WalkEntry* entry) {
  finish_examination(&entry->handle, entry->full_path, &entry->handle_times);
  drop_ahead(entry);
}
