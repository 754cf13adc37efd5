// Local time for the time columns: by the time-zone rules of each date (/T:L), or with the
// offset in force when the run started (/T:L-).
#pragma once
#include <cstdint>

// Converts `utc` to local time as the settings ask; false (after the message under /!) when no
// conversion works. The exact conversion that fails falls back to the run's offset.
bool to_local_time(uint64_t utc, uint64_t* local);
