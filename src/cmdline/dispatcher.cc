#include "cmdline/dispatcher.h"

#include <cstdio>
#include <cstring>

#include "cmdline/help_system.h"
#include "cmdline/option_handlers.h"
#include "cmdline/option_table.h"
#include "cmdline/plain_arguments.h"
#include "cmdline/settings.h"
#include "cmdline/shell_habits.h"
#include "cmdline/tokenizer.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/walk.h"
#include "output/color_parse.h"

namespace {

enum TraceId : unsigned { TRACE_ARGUMENT = 20 };

bool g_pattern_list_open = false;
int g_current_pass = -1;
char* g_echo = nullptr;
size_t g_echo_length = 0;

// Splits an option into letter and value: one ":" after the letter is skipped; a text of two
// characters or fewer has no value at all.
OptionArg split_option(char* text) {
  OptionArg option;
  option.text = text;
  option.letter = ascii_upper(text[1]);
  option.value = nullptr;
  if (std::strlen(text) > 2) {
    option.value = text + 2;
    if (*option.value == ':') ++option.value;
  }
  return option;
}

// Pass 0 acts only on tracing (/D with P letters) and the default colour (/R?color).
void pass_zero(char* text) {
  if (text[0] != '/') return;
  if (text[1] == '\0') usage_error("Missing argument after /\n");
  OptionArg option = split_option(text);
  if (!option.value) return;
  if (option.letter == 'D' && ascii_upper(*option.value) >= 'A' &&
      ascii_upper(*option.value) <= 'Z') {
    for (const char* p = option.value; *p; ++p)
      if (ascii_upper(*p) == 'P') g_settings.trace = !g_settings.trace;
  } else if (option.letter == 'R' && option.value[0] == '?' && !std::strchr(option.value, ':')) {
    uint16_t color;
    if (parse_color(option.value + 1, &color)) g_settings.default_color = color;
  }
}

void append_echo(const char* text) {
  const char* shown = masked_argument(text);
  size_t add = std::strlen(shown) + 3;
  void* grown = counted_realloc(g_echo, g_echo_length + add + 1);
  if (!grown) {
    print_message("Can't accumulate /D:C because of memory allocation error. Try removing /D:C\n");
    fatal_exit();
  }
  g_echo = static_cast<char*>(grown);
  std::snprintf(g_echo + g_echo_length, add + 1, " \"%s\"", shown);
  g_echo_length += add;
}

// A word of an open /[! list: added in pass 1; the word with "]" closes the list.
void pattern_list_word(char* text, int pass) {
  if (pass == 1) add_pattern_list_word(text);
  if (std::strchr(text, ']')) g_pattern_list_open = false;
}

void plain_argument(char* text, int pass, bool* path_given) {
  if (g_pattern_list_open) {
    pattern_list_word(text, pass);
    return;
  }
  if (g_settings.help_state == 1) {
    if (text[0] == '*') show_help_selection(text);
    return;
  }
  if (g_settings.help_state == 2 || g_settings.help_state == 3) {
    apply_help_customization(text);
    return;
  }
  if (pass == 1) {
    take_long_option(text);
    check_plain_argument(text);
    *path_given = true;
  } else {
    // In the program search a plain argument is a search pattern, which the base folders and
    // the App Paths scan apply; walking it as well would list the current folder twice.
    if (!g_settings.pattern_search_mode) walk_argument(text, nullptr, 0);
    *path_given = true;
  }
}

// In pass 2 only the help letter and the /[ forms are looked at.
void option_pass_two(const OptionArg& option) {
  if (option.letter == '?') {
    option_help(option);
    return;
  }
  if (option.letter != '[') return;
  char kind = ascii_upper(option.text[2]);
  if (kind == '!') {
    if (!std::strchr(option.text, ']')) g_pattern_list_open = true;
  } else if (kind != 'D' && kind != 'S' && kind != '\\') {
    illegal_argument(option.text);
  }
}

void option_pass_one(const OptionArg& option) {
  if (g_pattern_list_open) usage_error("Missing end of exclusion range: %s\n", option.text);
  const OptionLetter* entry = find_option_letter(option.letter);
  if (!entry) illegal_argument(option.text);
  for (OptionHandler handler : entry->handlers) {
    if (!handler) break;
    if (handler(option) == OPTION_TAKEN) return;
  }
  illegal_argument(option.text);
}

}  // namespace

void illegal_argument(const char* text) {
  usage_error("Illegal argument: %s\n", masked_argument(text));
}

int current_pass() {
  return g_current_pass;
}

void open_pattern_list() {
  g_pattern_list_open = true;
}

const char* argument_echo() {
  return g_echo ? g_echo : "";
}

void release_argument_echo() {
  counted_free(g_echo);
  g_echo = nullptr;
  g_echo_length = 0;
}

void dispatch_argument(char* text, int pass, bool* path_given) {
  if (pass != g_current_pass) {
    g_current_pass = pass;
    g_pattern_list_open = false;
  }
  if (g_settings.trace)
    std::printf("%5u>P%u Arg \"%s\"\n", TRACE_ARGUMENT, static_cast<unsigned>(pass),
                masked_argument(text));
  if (pass == 0) {
    pass_zero(text);
    return;
  }
  if ((g_settings.help_state == 2 || g_settings.help_state == 3) && text[0] != '/' &&
      text[0] != '+' && text[0] != '-') {
    print_message("Illegal customized help setting: %s. Use /??= to see options\n", text);
    fatal_exit();
  }
  if (pass == 2 && g_settings.echo_arguments) {
    std::printf("    \"%s\"\n", masked_argument(text));
    append_echo(text);
  }
  if (text[0] != '/') {
    plain_argument(text, pass, path_given);
    return;
  }
  if (text[1] == '\0') usage_error("Missing argument after /\n");
  OptionArg option = split_option(text);
  if (g_settings.help_state == 1) {
    show_help_selection(text);
    return;
  }
  if (pass == 2)
    option_pass_two(option);
  else
    option_pass_one(option);
}
