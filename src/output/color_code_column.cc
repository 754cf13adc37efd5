#include "output/color_code_column.h"

#include <mutex>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "output/color_console.h"
#include "output/color_table.h"
#include "output/listing_rows.h"
#include "platform/limits.h"

namespace {

const char* const COLOR_NAMES[8] = {"BLA", "BLU", "GRE", "CYA", "RED", "MAG", "YEL", "WHI"};

constexpr int HEX_CODE_WIDTH = 2;
constexpr int WORD_CODE_WIDTH = 19;
constexpr char CODE_PREFIX[] = ":C";

// The colour of a row that the walk did not colour (a stream row): from its attributes and the
// extension of its name.
uint16_t printed_row_color(const ListingRow* row) {
  if (row->color & ROW_COLOR_CHOSEN) return static_cast<uint16_t>(row->color & 0xFF);
  char name[MAX_NAME_CHARS + 1];
  bounded_format(name, sizeof name, "%.*s", slot_length(row, EXTENSION), slot_text(row, EXTENSION));
  char extension[MAX_NAME_CHARS + 1];
  color_extension(name, extension, sizeof extension);
  return lookup_color(row->attributes, extension);
}

}  // namespace

uint16_t begin_entry_color(uint32_t attributes, const char* name) {
  uint16_t color = g_settings.default_color;
  bool from_table = false;
  if (!color_table_empty()) {
    char extension[MAX_NAME_CHARS + 1];
    color_extension(name, extension, sizeof extension);
    from_table = find_color(attributes, extension, &color);
  }
  if (direct_mode()) {
    // Suppressed output (/U) gets no colour sequences either.
    if (from_table && !output_suppressed()) {
      std::lock_guard<std::mutex> hold(console_lock);
      set_color(color);
    }
  } else if (ListingRow* row = current_row()) {
    // Colours fit in 8 bits; COLOR_UNSET leaves the choice to the printer, which finds none.
    if (color != COLOR_UNSET) row->color = static_cast<uint16_t>(ROW_COLOR_CHOSEN | color);
  }
  return color;
}

void color_code_words(uint16_t color, char* out, size_t size) {
  bounded_format(out, size, "%s %s%s ON %s%s", CODE_PREFIX, (color & 0x08) ? "BRI " : "",
                 COLOR_NAMES[color & 7], (color & 0x80) ? "BRI " : "",
                 COLOR_NAMES[(color >> 4) & 7]);
}

void emit_color_code_column(uint16_t color) {
  if (g_settings.color_display == 0) return;
  int width = g_settings.color_display == 2 ? HEX_CODE_WIDTH : WORD_CODE_WIDTH;
  if (color == COLOR_UNSET) {
    emit_field(COLOR_CODE, "%*s%*s ", static_cast<int>(sizeof CODE_PREFIX - 1), "", width, "");
  } else if (g_settings.color_display == 2) {
    emit_field(COLOR_CODE, "%s%0*X ", CODE_PREFIX, width, color);
  } else {
    char words[32];
    color_code_words(color, words, sizeof words);
    emit_field(COLOR_CODE, "%-*s ", width, words);
  }
}

void select_row_color(const ListingRow* row) {
  // Without colours there is nothing to choose.
  if (!row || row_text_length(row) == 0 || !colors_writable()) return;
  uint16_t color = printed_row_color(row);
  std::lock_guard<std::mutex> hold(console_lock);
  set_color(color);
}
