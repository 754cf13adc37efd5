#include "control/error_level.h"

#include "cmdline/settings.h"
#include "control/failure.h"
#include "control/version.h"
#include "output/listing_totals.h"
#include "platform/errors.h"
#include "platform/process.h"

namespace {

// The version text "X.Y" as X * 1000 + Y; false unless it is two whole numbers with Y < 1000.
bool version_number(const char* text, int64_t* out) {
  int64_t major = 0;
  int64_t minor = 0;
  const char* p = text;
  if (*p < '0' || *p > '9') return false;
  for (; *p >= '0' && *p <= '9'; ++p)
    if ((major = major * 10 + (*p - '0')) > LEVEL_LIMIT) return false;
  if (*p++ != '.' || *p < '0' || *p > '9') return false;
  for (; *p >= '0' && *p <= '9'; ++p)
    if ((minor = minor * 10 + (*p - '0')) >= 1000) return false;
  if (*p) return false;
  *out = major * 1000 + minor;
  return true;
}

// The total divided by 1024 (base 2) or 1000 (base 10) once per power; shifts past 63 bits
// leave nothing of a 64-bit total.
uint64_t in_units(uint64_t total, int power, bool base2) {
  for (int step = 0; step < power && total; ++step) total = base2 ? total >> 10 : total / 1000;
  return total;
}

// An unsigned total as a status value: a total above the limit is the limit.
int64_t as_signed(uint64_t value) {
  return value > static_cast<uint64_t>(LEVEL_LIMIT) ? LEVEL_LIMIT : static_cast<int64_t>(value);
}

// The value of a unit kind (KB .. ybc), or false for another kind.
bool unit_value(int kind, int64_t* out) {
  struct UnitRun {
    int first;
    bool compressed;
    bool base2;
  };
  static const UnitRun RUNS[] = {
      {LEVEL_BYTES_BASE2, false, true},
      {LEVEL_BYTES_BASE10, false, false},
      {LEVEL_COMPRESSED_BASE2, true, true},
      {LEVEL_COMPRESSED_BASE10, true, false},
  };
  for (const UnitRun& run : RUNS) {
    if (kind < run.first || kind >= run.first + LEVEL_UNIT_POWERS) continue;
    uint64_t total = run.compressed ? g_listing_totals.compressed_bytes : g_listing_totals.bytes;
    *out = as_signed(in_units(total, kind - run.first + 1, run.base2));
    return true;
  }
  return false;
}

int64_t level_value(int kind, int fallback) {
  const ListingTotals& t = g_listing_totals;
  int64_t value = fallback;
  if (unit_value(kind, &value)) return value;
  switch (kind) {
    case LEVEL_FOLDERS:
      return as_signed(t.directories);
    case LEVEL_FILES:
      return as_signed(t.files);
    case LEVEL_ENTRIES:
      return as_signed(t.directories > UINT64_MAX - t.files ? UINT64_MAX : t.directories + t.files);
    case LEVEL_BYTES:
      return as_signed(t.bytes);
    case LEVEL_COMPRESSED_FILES:
      return as_signed(t.compressed_files);
    case LEVEL_BYTES_SAVED:
      return as_signed(t.bytes - t.compressed_bytes);
    case LEVEL_COMPRESSED_BYTES:
      return as_signed(t.compressed_bytes);
    case LEVEL_VERSION:
      return version_number(MOLQUEN_VERSION, &value) ? value : fallback;
    case LEVEL_PROCESS:
      return process_id();
    case LEVEL_NUMBER:
      return g_settings.errorlevel_value;
    default:
      return fallback;
  }
}

// The levels that a general pair of /D:! gives for the usual reasons a search finds nothing.
struct DefaultLevel {
  uint32_t code;
  int level;
};
const DefaultLevel DEFAULT_LEVELS[] = {
    {ERROR_FILE_NOT_FOUND, 1}, {ERROR_BAD_NETPATH, 2},  {ERROR_ACCESS_DENIED, 3},
    {ERROR_LOGON_FAILURE, 4},  {ERROR_INVALID_NAME, 5},
};

}  // namespace

int compute_error_level(int fallback) {
  int64_t value = level_value(g_settings.errorlevel_kind, fallback);
  return value < 0 || value > LEVEL_LIMIT ? LEVEL_LIMIT : static_cast<int>(value);
}

int not_found_level(uint32_t code) {
  for (int i = 0; i < g_settings.errorlevel_code_count; ++i) {
    const ErrorLevelCode& pair = g_settings.errorlevel_codes[i];
    if (pair.code == code) return pair.level;
    if (pair.code != 0) continue;
    for (const DefaultLevel& entry : DEFAULT_LEVELS)
      if (entry.code == code) return entry.level;
    return pair.level;
  }
  return compute_error_level(-1);
}

void not_found_exit(uint32_t code) {
  int status = not_found_level(code);
  pause_before_exit();
  exit_process(status);
}
