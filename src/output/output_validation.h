// The checks and derived settings that follow the reading of all options.
#pragma once

// Completes the settings that the options left unset and decides direct versus collecting
// output. Refusals end the run with a usage error.
void validate_output_settings();
