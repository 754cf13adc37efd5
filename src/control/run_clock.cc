/*
 * Records the start time and replaces the failing conversion stubs; conversions made before
 * start_run_clock fail.
 */
#include "control/run_clock.h"

#include "platform/errors.h"

RunClock g_run_clock = {0, 0};
TimeZoneInformation g_time_zone = {};

static bool time_zone_stub(const SystemTime*, SystemTime*) {
  set_last_error(ERROR_INVALID_TIME);
  return false;
}

TimeZoneConversion tz_local_to_utc = time_zone_stub;
TimeZoneConversion tz_utc_to_local = time_zone_stub;

void start_run_clock() {
  constexpr uint64_t ONE_DAY = 864000000000ULL;
  g_run_clock.utc = system_time_as_filetime();
  uint64_t local = 0;
  // Under one day, a zone offset could take the time below zero, so local time then equals UTC.
  if (g_run_clock.utc >= ONE_DAY && filetime_to_local_filetime(g_run_clock.utc, &local))
    g_run_clock.local = local;
  else
    g_run_clock.local = g_run_clock.utc;
  tz_local_to_utc = local_to_utc_system_time;
  tz_utc_to_local = utc_to_local_system_time;
}
