#include "cmdline/help_system.h"

#include <cstdio>
#include <cstring>

#include "cmdline/help_keys.h"
#include "cmdline/help_tables.h"
#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "match/wildcard.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

const char CUSTOMIZATION_KEY[] = "Software\\Molquen";

// The switch key of an option line, as a terminated text.
struct SwitchKey {
  char text[64];
};

SwitchKey key_of(const char* line) {
  SwitchKey key;
  size_t length = static_cast<size_t>(switch_key_end(line) - line);
  if (length >= sizeof key.text) length = sizeof key.text - 1;
  std::memcpy(key.text, line, length);
  key.text[length] = '\0';
  return key;
}

// Whether the option line is shown by the customized help: no store, or no subkey named by
// its switch key.
bool switch_shown(RegistryKey* store, const char* line) {
  if (store == nullptr) return true;
  RegistryKey* hidden = nullptr;
  if (registry_open_subkey(store, key_of(line).text, false, &hidden) != ERROR_SUCCESS) return true;
  registry_close_key(hidden);
  return false;
}

RegistryKey* open_store_for_reading() {
  RegistryKey* store = nullptr;
  if (registry_open_key(HKEY_CURRENT_USER_ROOT, CUSTOMIZATION_KEY, false, &store) != ERROR_SUCCESS)
    return nullptr;
  return store;
}

[[noreturn]] void end_help_run() {
  std::fflush(message_stream());
  pause_before_exit();
  exit_process(3);
}

[[noreturn]] void show_customized_help() {
  RegistryKey* store = open_store_for_reading();
  paging_check(0);
  std::fputs("Customized help configuration:\n", message_stream());
  bool shown = true;
  for (const char* const* line = FULL_HELP_TABLE; *line; ++line) {
    if ((*line)[0] == '/') shown = switch_shown(store, *line);
    if (shown) print_help_line(*line);
  }
  registry_close_key(store);
  end_help_run();
}

[[noreturn]] void show_customization_state() {
  RegistryKey* store = open_store_for_reading();
  FILE* out = message_stream();
  char separator = g_settings.wide_columns != 0 ? ' ' : '\n';
  for (const char* const* line = FULL_HELP_TABLE; *line; ++line) {
    if ((*line)[0] != '/') continue;
    if (separator == '\n') paging_check(0);
    int length = static_cast<int>(switch_key_end(*line) - *line);
    std::fprintf(out, "%c%.*s%c", switch_shown(store, *line) ? '+' : '-', length, *line, separator);
  }
  registry_close_key(store);
  end_help_run();
}

// Prints the lines of the switch `text`, or for a "*pattern" every line that matches it, each
// after the lines of its entry that were not printed yet.
void show_matching_lines(const char* text) {
  MatchFn matcher =
      g_settings.default_name_matcher ? g_settings.default_name_matcher : wildcard_match;
  bool pattern = text[0] == '*';
  size_t length = std::strlen(text);
  bool shown = false;
  const char* const* pending = nullptr;
  for (const char* const* line = FULL_HELP_TABLE; *line; ++line) {
    if ((*line)[0] == '/') {
      pending = line;
      shown = (pattern && matcher(*line, text)) || switch_key_is(*line, text, length, true);
    } else if (pattern && matcher(*line, text)) {
      shown = true;
      for (; pending && pending < line; ++pending) print_help_line(*pending);
    }
    if (shown) {
      print_help_line(*line);
      pending = nullptr;
    }
  }
}

[[noreturn]] void illegal_setting(const char* word) {
  print_message("Illegal customized help setting: %s. Use /??= to see options\n", word);
  fatal_exit();
}

[[noreturn]] void cannot_customize(const char* key, uint32_t status) {
  print_message("I can not customize help for %s\n%s\n", key, format_system_error(status));
  fatal_exit();
}

// Hides the switch `key`: a subkey of that name with an empty default value.
void hide_switch(RegistryKey* store, const char* key) {
  RegistryKey* hidden = nullptr;
  uint32_t status = registry_create_subkey(store, key, &hidden);
  if (status == ERROR_SUCCESS) {
    status = registry_set_value(hidden, nullptr, REG_SZ, "", 1);
    registry_close_key(hidden);
  }
  if (status != ERROR_SUCCESS) cannot_customize(key, status);
}

bool known_switch(const char* key) {
  size_t length = std::strlen(key);
  for (const char* const* line = FULL_HELP_TABLE; *line; ++line)
    if ((*line)[0] == '/' && switch_key_is(*line, key, length, true)) return true;
  return false;
}

}  // namespace

void show_help_selection(const char* text) {
  if (text == nullptr) show_customized_help();
  if (*text == '\0') show_customization_state();
  show_matching_lines(text);
}

void apply_help_customization(const char* word) {
  g_settings.help_state = 3;
  char sign = word[0];
  if (sign != '+' && sign != '-') illegal_setting(word);
  const char* key = word + 1;
  if (sign == '+' && *key == '\0') {
    uint32_t status = registry_delete_tree(HKEY_CURRENT_USER_ROOT, CUSTOMIZATION_KEY);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
      print_message("Can not delete custom help: %s\n", format_system_error(status));
      fatal_exit();
    }
    return;
  }
  // An unknown switch is refused before the store is touched.
  if (*key != '\0' && !known_switch(key)) illegal_setting(word);
  RegistryKey* store = nullptr;
  uint32_t status = registry_create_key(HKEY_CURRENT_USER_ROOT, CUSTOMIZATION_KEY, &store);
  if (status != ERROR_SUCCESS) {
    print_message("This system does not support /??=\n%s\n", format_system_error(status));
    fatal_exit();
  }
  if (*key == '\0') {
    for (const char* const* line = FULL_HELP_TABLE; *line; ++line)
      if ((*line)[0] == '/') hide_switch(store, key_of(*line).text);
  } else if (sign == '+') {
    registry_delete_subkey_tree(store, key);
  } else {
    hide_switch(store, key);
  }
  registry_close_key(store);
}
