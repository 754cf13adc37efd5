// Feeds the desktop-entry reader any bytes and checks that a program it finds is a non-empty
// piece of text that the entry's Exec= value could have spelt.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::string program = "unchanged";
  bool found = desktop_entry_program(text, size, &program);
  if (found == program.empty()) std::abort();
  if (found && program.size() > size) std::abort();
  if (found && std::string(text, size).find("Exec") == std::string::npos) std::abort();
  return 0;
}
