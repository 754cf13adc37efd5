// The exit status of a run: the value chosen by /E: from the listing totals, and the immediate
// exit of /D:! when a path argument finds nothing.
#pragma once
#include <cstdint>

// The values of `errorlevel_kind`, one per /E: form. The unit forms come in runs of eight, one
// per power (K, M, G, T, P, E, Z, Y).
enum ErrorLevelKind {
  LEVEL_DEFAULT = 0,             // E: the caller's fallback
  LEVEL_FOLDERS = 1,             // D
  LEVEL_FILES = 2,               // F
  LEVEL_ENTRIES = 3,             // N
  LEVEL_BYTES = 4,               // B
  LEVEL_BYTES_BASE2 = 5,         // KB .. YB: 5 to 12
  LEVEL_BYTES_BASE10 = 13,       // kb .. yb: 13 to 20
  LEVEL_COMPRESSED_FILES = 21,   // FC
  LEVEL_BYTES_SAVED = 22,        // SC
  LEVEL_COMPRESSED_BYTES = 23,   // BC
  LEVEL_COMPRESSED_BASE2 = 24,   // KBC .. YBC: 24 to 31
  LEVEL_COMPRESSED_BASE10 = 32,  // kbc .. ybc: 32 to 39
  LEVEL_VERSION = 40,            // V
  LEVEL_PROCESS = 41,            // P
  LEVEL_NUMBER = 42,             // a number: `errorlevel_value`
};
constexpr int LEVEL_UNIT_POWERS = 8;
constexpr int LEVEL_LIMIT = 2147483647;

// The status of the run for `errorlevel_kind` over the listing totals: the value of the kind as a
// 64-bit number (`fallback` for the default kind or an unknown one); a value that is negative or
// above 2147483647 gives 2147483647.
int compute_error_level(int fallback);

// The status of /D:! for the system error `code` of a search that found nothing: the level of
// the first pair with that code; a general pair (code 0) met first gives the default mapping
// (file not found 1, network path not found 2, access denied 3, logon failure 4, invalid name 5)
// or else its own level; with no pair at all, compute_error_level(-1).
int not_found_level(uint32_t code);

// Ends the process at once with not_found_level(code), after the pause rule. Nothing is printed
// or released.
[[noreturn]] void not_found_exit(uint32_t code);
