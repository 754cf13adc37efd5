#include "discovery/junction_guard.h"

#include <cstring>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/paths.h"

namespace {

// The targets of the junctions entered from the top-level walk down to the folder being walked,
// outermost first. A loop can only close over a junction on this path, and the path is short,
// so a linear search is enough.
struct JunctionPath {
  FileIdentity* targets;
  uint32_t count;
  uint32_t capacity;
};
JunctionPath g_path = {nullptr, 0, 0};

bool on_path(const FileIdentity& target) {
  for (uint32_t i = 0; i < g_path.count; ++i)
    if (same_identity(g_path.targets[i], target)) return true;
  return false;
}

void push_target(const FileIdentity& target) {
  if (g_path.count == g_path.capacity) {
    uint32_t grown = g_path.capacity ? g_path.capacity * 2 : 16;
    auto* targets = static_cast<FileIdentity*>(counted_alloc_zeroed(grown * sizeof(FileIdentity)));
    if (g_path.count) std::memcpy(targets, g_path.targets, g_path.count * sizeof(FileIdentity));
    counted_free(g_path.targets);
    g_path.targets = targets;
    g_path.capacity = grown;
  }
  g_path.targets[g_path.count++] = target;
}

// The path as messages show it: resolved to its full form when it can be.
const char* shown_path(const char* path, char* buffer, uint32_t size) {
  uint32_t length = full_path_name(path, buffer, size);
  return length > 0 && length < size ? buffer : path;
}

}  // namespace

JunctionVerdict enter_junction(const char* full_path, uint32_t attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return JUNCTION_PLAIN;
  if (!g_settings.follow_junctions) return JUNCTION_DENIED;
  FileIdentity target;
  if (!final_target_identity(full_path, &target)) {
    uint32_t code = last_error();
    if (g_settings.show_hidden_errors) {
      char buffer[MAX_PATH_CHARS + 1];
      print_message("Can't get junction resolution for %s: %s\n",
                    shown_path(full_path, buffer, sizeof buffer), format_system_error(code));
    }
    return JUNCTION_DENIED;
  }
  if (on_path(target)) {
    if (g_settings.show_hidden_errors) {
      char buffer[MAX_PATH_CHARS + 1];
      print_message("Aborting /S infinite loop at \"%s\"\n",
                    shown_path(full_path, buffer, sizeof buffer));
    }
    return JUNCTION_DENIED;
  }
  push_target(target);
  return JUNCTION_ENTERED;
}

void leave_junction(JunctionVerdict verdict) {
  if (verdict == JUNCTION_ENTERED && g_path.count) --g_path.count;
}

uint32_t junctions_entered() {
  return g_path.count;
}

void release_junction_guard() {
  counted_free(g_path.targets);
  g_path = {nullptr, 0, 0};
}
