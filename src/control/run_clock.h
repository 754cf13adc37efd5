// The run's start time and the time-zone conversion slots.
#pragma once
#include <cstdint>

#include "platform/time.h"

struct RunClock {
  uint64_t utc;    // FILETIME at start, UTC
  uint64_t local;  // the same moment in local time
};
extern RunClock g_run_clock;
extern TimeZoneInformation g_time_zone;

// The per-date conversions between local time and UTC. Each slot starts as a stub that fails
// with ERROR_INVALID_TIME; the driver installs the platform's conversion where it has one.
using TimeZoneConversion = bool (*)(const SystemTime* in, SystemTime* out);
extern TimeZoneConversion tz_local_to_utc;
extern TimeZoneConversion tz_utc_to_local;

// Reads the start time and installs the conversions.
void start_run_clock();
