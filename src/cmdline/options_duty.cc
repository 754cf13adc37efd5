// /Y and its clocks; /D:run,sleep[,class[,thread]], the duty cycle and the priorities.
#include <cstring>
#include <iterator>

#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/failure.h"
#include "platform/threads.h"

namespace {

struct PriorityName {
  const char* name;
  int value;
};

const PriorityName CLASS_NAMES[] = {
    {"REALTIME", REALTIME_PRIORITY_CLASS},
    {"HIGH", HIGH_PRIORITY_CLASS},
    {"NORMAL", NORMAL_PRIORITY_CLASS},
    {"IDLE", IDLE_PRIORITY_CLASS},
};

// Tried in this order, so that HIGHEST and LOWEST are never taken for HIGH and LOW.
const PriorityName THREAD_NAMES[] = {
    {"REALTIME", THREAD_PRIORITY_TIME_CRITICAL},
    {"HIGHEST", THREAD_PRIORITY_HIGHEST},
    {"HIGH", THREAD_PRIORITY_ABOVE_NORMAL},
    {"NORMAL", THREAD_PRIORITY_NORMAL},
    {"LOW", THREAD_PRIORITY_BELOW_NORMAL},
    {"LOWEST", THREAD_PRIORITY_LOWEST},
    {"IDLE", THREAD_PRIORITY_IDLE},
};

[[noreturn]] void expected_run_sleep(const char* value) {
  usage_error("Expected /D:run,sleep: %s\n", value);
}

[[noreturn]] void illegal_priority(const char* text) {
  usage_error("Illegal priority class: %s\n", text);
}

// Reads an unsigned 32-bit decimal at *cursor; false when there are no digits or the number
// does not fit.
bool read_milliseconds(const char** cursor, uint32_t* out) {
  const char* start = *cursor;
  uint64_t value = read_decimal(cursor, 0x100000000ull);
  if (*cursor == start || value > 0xFFFFFFFFull) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

// The entry whose name is the `length` characters at `text`, compared without regard to case.
const PriorityName* find_name(const PriorityName* table, size_t count, const char* text,
                              size_t length) {
  for (size_t i = 0; i < count; ++i) {
    const char* name = table[i].name;
    if (std::strlen(name) != length) continue;
    size_t k = 0;
    while (k < length && ascii_upper(text[k]) == name[k]) ++k;
    if (k == length) return &table[i];
  }
  return nullptr;
}

}  // namespace

// /Y toggles the statistics with the first available clock; /Y:T, /Y:P and /Y:S force the time
// stamp counter, the performance counter and the system time.
OptionResult option_statistics(const OptionArg& option) {
  if (!option.value) {
    g_settings.stats_timer = g_settings.stats_timer == 0 ? 1 : 0;
    return OPTION_TAKEN;
  }
  int kind = 0;
  if (!single_letter_of(option.value, "TPS", &kind)) illegal_argument(option.text);
  g_settings.stats_timer = 2 + kind;
  return OPTION_TAKEN;
}

// /D:run,sleep[,class[,thread]]: taken when the value holds a ",". The class field ends at the
// next ","; an empty one leaves the class alone. The thread field is the whole rest.
OptionResult option_duty_cycle(const OptionArg& option) {
  const char* value = option.value;
  if (!value || !std::strchr(value, ',') || value[0] == '!') return OPTION_NOT_MINE;
  const char* p = value;
  uint32_t run = 0, sleep = 0;
  if (!read_milliseconds(&p, &run) || *p != ',') expected_run_sleep(value);
  ++p;
  if (!read_milliseconds(&p, &sleep) || (*p != '\0' && *p != ',')) expected_run_sleep(value);
  g_settings.duty_run_ms = run;
  g_settings.duty_sleep_ms = sleep;
  if (*p == '\0') return OPTION_TAKEN;
  const char* field = ++p;
  const char* comma = std::strchr(field, ',');
  size_t length = comma ? static_cast<size_t>(comma - field) : std::strlen(field);
  if (length > 0) {
    const PriorityName* found = find_name(CLASS_NAMES, std::size(CLASS_NAMES), field, length);
    if (!found) illegal_priority(field);
    g_settings.has_priority_class = true;
    g_settings.priority_class = static_cast<uint32_t>(found->value);
  }
  if (!comma) return OPTION_TAKEN;
  const char* rest = comma + 1;
  const PriorityName* found =
      find_name(THREAD_NAMES, std::size(THREAD_NAMES), rest, std::strlen(rest));
  if (!found) illegal_priority(rest);
  g_settings.has_thread_priority = true;
  g_settings.thread_priority = found->value;
  return OPTION_TAKEN;
}
