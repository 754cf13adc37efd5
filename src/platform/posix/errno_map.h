// The one place where POSIX errno values become the platform's Windows-shaped error codes.
#pragma once
#include <cstdint>

// The error code that stands for `err` (an errno value); ERROR_INVALID_FUNCTION for a value
// that has no closer match.
uint32_t error_from_errno(int err);

// Sets the calling thread's last error from `err` and returns the code.
uint32_t set_last_error_from_errno(int err);
