// The helper threads that are held with the main thread, for the priority class that they
// share with it.
#pragma once
#include <sys/types.h>

// Copies the kernel thread ids of the joined helpers into `out` (room for `capacity`); returns
// how many there are.
int held_helper_ids(pid_t* out, int capacity);
