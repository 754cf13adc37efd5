// Feeds arbitrary command lines through the tokenizer and passes 0 and 1 of the dispatcher.
// Usage errors end the run through the exit interceptor, which jumps back here.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdline/dispatcher.h"
#include "cmdline/settings.h"
#include "cmdline/tokenizer.h"
#include "control/console_output.h"
#include "control/driver.h"
#include "match/wildcard.h"
#include "platform/process.h"

static std::jmp_buf g_exit_jump;

static void jump_back(int) {
  std::longjmp(g_exit_jump, 1);
}

static FILE* null_stream() {
  static FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line("molquen ");
  line.append(reinterpret_cast<const char*>(data), size);
  if (line.find('\0') != std::string::npos) return 0;
  set_exit_interceptor(jump_back);
  g_output.message_stream = null_stream();
  static ArgumentVector arguments;
  if (setjmp(g_exit_jump) == 0) {
    arguments = split_command_line(line.c_str());
    g_settings.default_name_matcher = wildcard_match;
    for (int pass = 0; pass <= 1; ++pass) {
      bool given = false;
      for (uint32_t i = 1; i < arguments.count; ++i) {
        // Output redirection and the help customization would create files: leave them out.
        if (arguments.items[i][0] == '/' && arguments.items[i][1] == '>') continue;
        if (std::strncmp(arguments.items[i], "/??=", 4) == 0) continue;
        dispatch_argument(arguments.items[i], pass, &given);
      }
    }
  }
  release_argument_vector(&arguments);
  global_cleanup();
  g_settings = Settings();
  g_output.line_limit = 0xFFFFFFFFu;
  return 0;
}
