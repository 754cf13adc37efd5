// Argument sources: the process command line, cut into tokens, and the MOLQUEN variable.
#pragma once
#include <cstdint>

// The owned argument texts of the command line; element 0 is the program's name.
struct ArgumentVector {
  char** items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};

// Cuts the raw command line into tokens by the option-aware rules (options may be written
// without blanks between them; /( groups run to their ")"; /[ tokens end at a blank or "]").
// Malformed groups end the run with a usage error.
ArgumentVector split_command_line(const char* command_line);
void release_argument_vector(ArgumentVector* vector);

// Splits MOLQUEN at blanks outside double quotes and dispatches each word for `pass`. Returns
// whether any word was a path (false when the variable is not set).
bool apply_environment_arguments(int pass);

// The text to show for an argument in diagnostic output: the value of a password option is
// masked. Returns `text` itself when nothing needs masking, else a static buffer.
const char* masked_argument(const char* text);
