// Feeds a whole FTP listing to the parser in both forms, cut and whole, and checks that every
// entry it returns is one the walk can use: a terminated name of one path component.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/ftp_listing.h"

namespace {

void check_entry(const FindData& data, void*) {
  size_t length = strnlen(data.name, sizeof data.name);
  if (length == 0 || length >= sizeof data.name) std::abort();
  if (std::strchr(data.name, '/')) std::abort();
  if (std::strcmp(data.name, ".") == 0 || std::strcmp(data.name, "..") == 0) std::abort();
  if ((data.attributes & FILE_ATTRIBUTE_DIRECTORY) && data.size != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // 2026-06-15 12:00 UTC as "now" for year-less dates.
  const uint64_t now = 134256816000000000ULL;
  for (bool mlsd : {true, false})
    for (bool complete : {true, false})
      parse_listing(text, size, mlsd, complete, now, check_entry, nullptr);
  char feat[64];
  size_t n = size < sizeof feat ? size : sizeof feat;
  std::memcpy(feat, data, n);
  (void)feat_line_offers_mlst(feat, n);
  return 0;
}
