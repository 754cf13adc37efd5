// Feeds the output-format engine a format and a row (the input split at its first NUL byte:
// the format first, then the name of the row) and checks that the elements cover the format
// exactly, never reading past its end, that an error always has a message, and that a row
// prints the same length whether it is counted or written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmdline/settings.h"
#include "output/format_row.h"
#include "output/listing_rows.h"
#include "output/output_format.h"
#include "output/print_row.h"

namespace {

void check_elements(const std::string& format) {
  size_t at = 0;
  while (at < format.size()) {
    FormatElement element;
    parse_format_element(format.c_str() + at, &element);
    if (element.length == 0 || at + element.length > format.size()) std::abort();
    if (element.prefix_length > element.length) std::abort();
    if (element.kind == FORMAT_LITERAL &&
        (element.literal < format.c_str() ||
         element.literal + element.literal_length > format.c_str() + format.size()))
      std::abort();
    at += element.length;
  }
  FormatElement first_error;
  if (check_output_format(format.c_str(), &first_error) != FORMAT_OK) {
    char message[512];
    format_error_message(&first_error, message, sizeof message);
    if (message[0] == '\0') std::abort();
  }
}

const ListingRow* build_row(const std::string& name) {
  emit_field(NO_SLOT, "%s", "");
  emit_field(WRITE_STAMP, "%s", "");
  emit_field(WRITE_YEAR, "%s", "2024");
  emit_field(WRITE_TIME, "%s ", "10:30");
  emit_field(SIZE, "%*s ", 8, "1,234");
  emit_field(HEX_NAME, "%s ", "61");
  emit_field(PATH, "%s", name.size() > 3 ? name.substr(0, 3).c_str() : "");
  emit_field(NAME, "%s", name.size() > 3 ? name.c_str() + 3 : name.c_str());
  emit_field(NO_SLOT, "\n");
  return &listing_rows()[listing_row_count() - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string format = input.substr(0, split);
  std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
  name = name.substr(0, name.find('\0'));
  if (name.size() > 300) name.resize(300);
  check_elements(format);

  static char time_fields[] = "W";
  g_settings.time_fields = time_fields;
  release_listing_rows();
  set_direct_mode(false);
  const ListingRow* row = build_row(name);
  uint32_t shown = static_cast<uint32_t>(name.size());
  RowWidths widths = {shown, 3, shown, shown};
  std::FILE* sink_file = std::tmpfile();
  for (int mode = 0; mode < 4; ++mode) {
    g_settings.justify_names = mode & 1;
    g_settings.show_hex_names = mode & 2;
    RowParts parts;
    select_row_parts(row, &parts);
    TextSink counter = {nullptr, 0};
    format_row(&counter, row, parts, widths, format.c_str());
    if (!sink_file) break;
    TextSink written = {sink_file, 0};
    format_row(&written, row, parts, widths, format.c_str());
    if (counter.count != written.count) std::abort();
    if (sink_file) std::rewind(sink_file);
  }
  if (sink_file) std::fclose(sink_file);
  release_listing_rows();
  return 0;
}
