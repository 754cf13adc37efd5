#include <cstdlib>
#include <cstring>

#include "cmdline/help_system.h"
#include "cmdline/help_tables.h"
#include "cmdline/option_handlers.h"
#include "cmdline/options_values.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"

// The help switches. Pass 1 prints the banner and enters the per-switch help (/???) or the
// customization (/??=); pass 2 shows the brief (/?), full (/??) or customized (/??-) help.
OptionResult option_help(const OptionArg& option) {
  if (current_pass() == 1) {
    print_banner();
    if (option.value && std::strcmp(option.value, "?=") == 0) g_settings.help_state = 2;
    if (option.value && std::strcmp(option.value, "??") == 0) g_settings.help_state = 1;
    return OPTION_TAKEN;
  }
  if (!option.value) {
    set_current_help_table(BRIEF_HELP_TABLE);
    usage_error(nullptr);
  }
  if (std::strcmp(option.value, "?") == 0) {
    set_current_help_table(FULL_HELP_TABLE);
    usage_error(nullptr);
  }
  if (std::strcmp(option.value, "?-") == 0) show_help_selection(nullptr);
  if (std::strcmp(option.value, "?=") == 0 || std::strcmp(option.value, "??") == 0)
    return OPTION_TAKEN;
  usage_error("Invalid help type: %s\n", option.value);
}

// /D:letters: P was handled in pass 0, C toggles the argument echo, A switches the fatal exit
// between the abort and the orderly exit.
OptionResult option_debug_letters(const OptionArg& option) {
  if (!option.value || !*option.value) return OPTION_NOT_MINE;
  // A value that begins with a digit and holds no "," is no duty cycle: its letters are wrong.
  char first = ascii_upper(*option.value);
  if ((first < 'A' || first > 'Z') && !is_decimal_digit(first)) return OPTION_NOT_MINE;
  for (const char* p = option.value; *p; ++p) {
    switch (ascii_upper(*p)) {
      case 'P':
        break;
      case 'C':
        g_settings.echo_arguments = !g_settings.echo_arguments;
        break;
      case 'A':
        g_settings.orderly_fatal_exit = !g_settings.orderly_fatal_exit;
        break;
      default:
        usage_error("Illegal debug type: %c\n", *p);
    }
  }
  return OPTION_TAKEN;
}

OptionResult option_pause_screen(const OptionArg& option) {
  if (option.value) return OPTION_NOT_MINE;
  g_settings.pause_each_screen = !g_settings.pause_each_screen;
  g_output.paging = g_settings.pause_each_screen;
  return OPTION_TAKEN;
}

OptionResult option_pause_always(const OptionArg& option) {
  if (!option.value || strcasecmp_ascii(option.value, "P") != 0) return OPTION_NOT_MINE;
  g_settings.pause_at_exit = g_settings.pause_at_exit == 0 ? 1 : 0;
  return OPTION_TAKEN;
}

OptionResult option_pause_never(const OptionArg& option) {
  if (!option.value || strcasecmp_ascii(option.value, "P") != 0) return OPTION_NOT_MINE;
  g_settings.pause_at_exit = 2;
  return OPTION_TAKEN;
}

// />n limits the output to n lines when the option holds no ":"; any other value names the
// file that standard output goes to (">file" appends).
OptionResult option_output(const OptionArg& option) {
  if (!option.value || !*option.value) illegal_argument(option.text);
  uint64_t limit = 0;
  if (!std::strchr(option.text, ':') && read_whole_decimal(option.value, 0x7FFFFFFF, &limit)) {
    g_settings.line_limit = static_cast<int>(limit);
    g_output.line_limit = static_cast<uint32_t>(limit);
    return OPTION_TAKEN;
  }
  redirect_output(option.value);
  return OPTION_TAKEN;
}
