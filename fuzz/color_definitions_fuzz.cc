// Feeds arbitrary definition texts to the colour table and checks what it built: patterns are
// lower case, colours fit the console's 8 attribute bits, and a wildcard pattern finds its own
// entry when looked up as an extension. Malformed texts end the run through the exit
// interceptor, which jumps back here.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "match/regex.h"
#include "match/wildcard.h"
#include "output/color_table.h"
#include "platform/process.h"

static std::jmp_buf g_exit_jump;

static void jump_back(int) {
  std::longjmp(g_exit_jump, 1);
}

static FILE* null_stream() {
  static FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

static void check_table() {
  for (const ColorTable* entry = color_table(); entry; entry = entry->next) {
    for (const char* p = entry->pattern; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') std::abort();
    if (entry->color > 0xFF) std::abort();
    if (entry->no_extension && entry->pattern[0]) std::abort();
    bool wildcard =
        entry->matcher == wildcard_match ||
        (entry->matcher == nullptr && g_settings.default_color_matcher == wildcard_match);
    uint16_t color;
    if (wildcard && !find_color(0, entry->pattern, &color)) std::abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  set_exit_interceptor(jump_back);
  g_output.message_stream = null_stream();
  g_settings.default_color = 0x07;
  // The last byte chooses the default matcher, as /R:* would.
  g_settings.default_color_matcher =
      size > 0 && (data[size - 1] & 1) ? regex_match : wildcard_match;
  if (setjmp(g_exit_jump) == 0) {
    parse_color_definitions(text.c_str());
    check_table();
    validate_color_patterns();
  }
  release_color_table();
  g_output.color_restore_due = true;
  return 0;
}
