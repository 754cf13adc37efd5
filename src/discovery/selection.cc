#include "discovery/selection.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"

namespace {

enum TraceId : unsigned { TRACE_REQUIRED = 300, TRACE_EXCLUDED, TRACE_ANY, TRACE_DOTS };

bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool attributes_pass(uint32_t have) {
  if ((have & g_settings.required_attributes) != g_settings.required_attributes) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Missing required attributes. Have:%08X Need:%08X\n",
                  TRACE_REQUIRED, have, g_settings.required_attributes);
    return false;
  }
  if (have & g_settings.excluded_attributes) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Have prohibited attributes. Have:%08X Can't:%08X\n",
                  TRACE_EXCLUDED, have, g_settings.excluded_attributes);
    return false;
  }
  if (g_settings.any_attributes && !(have & g_settings.any_attributes)) {
    if (g_settings.trace)
      std::printf("%5u>Not OK. Missing some attributes. Have:%08X Like:%08X\n", TRACE_ANY, have,
                  g_settings.any_attributes);
    return false;
  }
  return true;
}

}  // namespace

bool select_entry(const FindData* entry, uint32_t folder_count, const WalkContext* context) {
  (void)folder_count;
  (void)context;
  if (!attributes_pass(entry->attributes)) return false;
  if (g_settings.hide_dot_entries == 1 && is_dot_entry(entry->name)) {
    if (g_settings.trace) std::printf("%5u>Not OK. It's a . or ..\n", TRACE_DOTS);
    return false;
  }
  return true;
}
