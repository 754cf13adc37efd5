/*
 * Checks the processor speed published under the registry's hardware key against the text of
 * /proc/cpuinfo. One test feeds fixed texts to cpuinfo_megahertz; the other runs the same parser
 * on the live file to learn what the key must hold, so it also works on a machine whose file gives
 * no speed. The parser is therefore judged by the fixed table alone, while the second test shows
 * that registry and parser agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/errors.h"
#include "platform/posix/cpu_speed.h"
#include "platform/registry.h"

namespace {

const char KEY[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

TEST(CpuSpeed, FirstProcessorsSpeedRounded) {
  struct Case {
    const char* text;
    bool found;
    uint32_t megahertz;
  };
  // The speed is rounded to whole megahertz: 2445.406 gives 2445, and the half in 2399.5 goes up
  // to 2400. A speed of 0.000 counts as not found.
  const Case CASES[] = {
      {"processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu MHz\t\t: 2445.406\ncache size\t: 512 KB\n"
       "\nprocessor\t: 1\ncpu MHz\t\t: 3600.000\n",
       true, 2445},
      {"processor\t: 0\ncpu MHz\t\t: 2399.5\n", true, 2400},
      {"processor : 0\ncpu MHz : 800\n", true, 800},
      // The first processor has no speed; a later one's is not taken for it.
      {"processor\t: 0\nBogoMIPS\t: 50.00\n\nprocessor\t: 1\ncpu MHz\t\t: 1000.000\n", false, 0},
      {"processor\t: 0\ncpu MHz dynamic : 5000\n", false, 0},
      {"processor\t: 0\ncpu MHz\t\t: unknown\n", false, 0},
      {"processor\t: 0\ncpu MHz\t\t: 0.000\n", false, 0},
      {"", false, 0},
  };
  for (const Case& c : CASES) {
    uint32_t megahertz = 0;
    EXPECT_EQ(cpuinfo_megahertz(c.text, &megahertz), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(megahertz, c.megahertz) << c.text;
    }
  }
}

TEST(ProcessorKey, SpeedIsADwordFromCpuinfo) {
  std::ifstream file("/proc/cpuinfo");
  std::stringstream text;
  text << file.rdbuf();
  uint32_t expected = 0;
  bool has_speed = cpuinfo_megahertz(text.str().c_str(), &expected);

  RegistryKey* key = nullptr;
  ASSERT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT, KEY, false, &key), ERROR_SUCCESS);
  uint32_t type = REG_NONE, size = 0;
  // Null data asks for type and size; a value that exists answers ERROR_MORE_DATA with the 4 bytes
  // needed. The lower-case name must reach the same value as ~MHz below.
  uint32_t status = registry_query_value(key, "~mhz", &type, nullptr, &size);
  if (!has_speed) {
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
  } else {
    EXPECT_EQ(status, ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    uint32_t megahertz = 0;
    size = sizeof megahertz;
    ASSERT_EQ(registry_query_value(key, "~MHz", &type, &megahertz, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(megahertz, expected);
  }
  // Starting from 9 shows that the count of 0 was really written.
  uint32_t subkeys = 9, longest = 9;
  EXPECT_EQ(registry_query_info_key(key, &subkeys, &longest), ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_EQ(registry_query_value(key, "Identifier", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  registry_close_key(key);

  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT, KEY, true, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT,
                              "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\x", false, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry_open_key(HKEY_LOCAL_MACHINE_ROOT,
                              "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", false, &key),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
