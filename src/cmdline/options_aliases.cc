// /.: and its values: the directory aliases, defined while the options are read.
#include <cstdio>
#include <cstring>

#include "cmdline/option_handlers.h"
#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "sources/aliases.h"

// /.:?definition, /.:- (standard input), /.:file and /.: (the aliases another process shares).
// /. alone is the junction-target switch.
OptionResult option_aliases(const OptionArg& option) {
  if (!option.value) return OPTION_NOT_MINE;
  const char* value = option.value;
  if (value[0] == '\0') {
    load_shared_aliases();
  } else if (value[0] == '?') {
    load_aliases(nullptr, value + 1);
  } else if (std::strcmp(value, "-") == 0) {
    load_aliases(stdin, nullptr);
  } else if (FILE* file = open_file_stream(value, "r")) {
    load_aliases(file, nullptr);
    std::fclose(file);
  } else if (g_settings.show_hidden_errors) {
    print_message("Error opening alias file: %s\n%s\n", option.text,
                  format_system_error(last_error()));
  }
  return OPTION_TAKEN;
}
