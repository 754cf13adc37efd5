// Colours: switching them off, the colour-code column, ANSI output, colour files and single
// colour definitions. The default colour (/R?color) was taken in pass 0.
#include <cstdio>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "output/color_table.h"
#include "platform/process.h"

namespace {

constexpr size_t COLOR_LINE_CHARS = 2047;

void read_color_file(const char* name) {
  std::FILE* file = open_file_stream(name, "r");
  if (!file) {
    print_message("Error opening color file %s\n", name);
    fatal_exit();
  }
  char line[COLOR_LINE_CHARS + 1];
  while (std::fgets(line, sizeof(line), file)) {
    const char* definition = color_file_definition(line);
    if (definition) parse_color_definitions(definition);
  }
  std::fclose(file);
}

}  // namespace

char* color_file_definition(char* line) {
  if (!starts_with_nocase(line, "ColorDir")) return nullptr;
  char* equals = std::strchr(line, '=');
  if (!equals) return nullptr;
  size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
    line[--length] = '\0';
  return equals + 1;
}

// /D toggles colouring; /D- empties the colour table. /D: with letters or numbers is not taken
// here.
OptionResult option_color_disabled(const OptionArg& option) {
  if (!option.value) {
    g_settings.color_disabled = !g_settings.color_disabled;
    return OPTION_TAKEN;
  }
  if (std::strcmp(option.value, "-") != 0) return OPTION_NOT_MINE;
  clear_color_table();
  return OPTION_TAKEN;
}

// /+ toggles the descriptions, /+D the colour-code words and /+DX the hexadecimal codes.
// /+P is not taken here.
OptionResult option_descriptions_and_color_codes(const OptionArg& option) {
  if (!option.value)
    g_settings.show_descriptions = !g_settings.show_descriptions;
  else if (strcasecmp_ascii(option.value, "D") == 0)
    g_settings.color_display = g_settings.color_display == 0 ? 1 : 0;
  else if (strcasecmp_ascii(option.value, "DX") == 0)
    g_settings.color_display = g_settings.color_display == 2 ? 0 : 2;
  else
    return OPTION_NOT_MINE;
  return OPTION_TAKEN;
}

// /R:*ANSI, /R:?definition, /R?color (done in pass 0) and /R:file. /R alone and /R:* choose the
// regular-expression mode and are not taken here.
OptionResult option_colors(const OptionArg& option) {
  const char* value = option.value;
  if (!value || std::strcmp(value, "*") == 0) return OPTION_NOT_MINE;
  if (!*value) usage_error("Need color file: %s\n", option.text);
  if (strcasecmp_ascii(value, "*ANSI") == 0) {
    g_settings.ansi_colors = true;
  } else if (value[0] == '?') {
    if (std::strchr(value + 1, ':')) parse_color_definitions(value + 1);
  } else {
    read_color_file(value);
  }
  return OPTION_TAKEN;
}
