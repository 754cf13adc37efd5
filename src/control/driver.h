// The run from start to exit.
#pragma once

// Runs the whole program and ends the process with its exit status.
[[noreturn]] void run_program();

// Releases everything the run allocated (also used by ESC at the paging prompt).
void global_cleanup();
