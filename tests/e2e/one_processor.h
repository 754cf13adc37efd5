// Runs of molquen on one processor: no worker threads, so that every piece of work happens on
// the thread that a serial run uses. Listings made with workers are compared with these.
#pragma once
#include <sched.h>

#include <string>

#include "harness.h"

namespace e2e {

// Runs `run` pinned to one processor (the child inherits the pinning), then unpins.
template <typename Run>
auto on_one_processor(Run run) {
  cpu_set_t all, one;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  sched_setaffinity(0, sizeof one, &one);
  auto r = run();
  sched_setaffinity(0, sizeof all, &all);
  return r;
}

// The listing without the free-space lines, which follow the disk between two runs.
inline std::string without_free_space(const std::string& text) {
  std::string kept;
  for (const std::string& line : lines(text))
    if (line.find("bytes free") == std::string::npos) kept += line + "\n";
  return kept;
}

}  // namespace e2e
