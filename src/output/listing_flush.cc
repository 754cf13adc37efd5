#include "output/listing_flush.h"

#include <cstdio>
#include <cstring>

#include "cmdline/settings.h"
#include "control/ascii.h"
#include "control/console_output.h"
#include "control/display_text.h"
#include "diag/stat_timers.h"
#include "match/line_patterns.h"
#include "output/color_console.h"
#include "output/duplicate_pass.h"
#include "output/format_row.h"
#include "output/listing_rows.h"
#include "output/listing_totals.h"
#include "output/plain_print.h"
#include "output/print_row.h"
#include "output/row_sort.h"
#include "output/size_column.h"
#include "output/wide_layout.h"

namespace {

bool g_line_enable_patterns = false;

// Sorting moves the row records but not their spans and texts, which stay in the order the
// walk made them: a pass over a large listing in its order would wait for memory at each row.
// The passes fetch them this many rows ahead.
constexpr uint32_t FETCH_AHEAD = 8;

void fetch_row(const ListingRow* row) {
  __builtin_prefetch(row->spans);
  __builtin_prefetch(row->text);
  // A text of a usual length often runs into the next cache line.
  __builtin_prefetch(row->text + row->write_pos);
}

// Line filter of /=: a row is dropped when a DISABLE pattern matches its text, or when ENABLE
// patterns exist and none matches. The totals lose what a dropped row counted.
bool keep_row_for_line_patterns(ListingRow* row) {
  PatternList* list = g_settings.line_list.head;
  FILE* trace = g_settings.trace ? stdout : nullptr;
  bool drop = match_line_patterns(list, row->text, DISABLE, trace) ||
              (g_line_enable_patterns && !match_line_patterns(list, row->text, ENABLE, trace));
  if (!drop) return true;
  subtract_row_totals(row);
  return false;
}

void filter_lines() {
  if (!g_settings.line_list.head) return;
  g_line_enable_patterns = false;
  for (PatternList* p = g_settings.line_list.head; p; p = p->next)
    if (p->flag == ENABLE) g_line_enable_patterns = true;
  compact_listing_rows(keep_row_for_line_patterns);
}

void sort_and_filter() {
  const char* order = g_settings.sort_order;
  if (strcasecmp_ascii(order, "U") == 0) return;
  bool timed = statistics_on();
  if (timed) run_timer(TIMER_SORT, TIMER_START);
  duplicate_pass(1);
  if (ascii_upper(order[0]) != 'U') sort_listing_rows(listing_rows(), listing_row_count());
  duplicate_pass(2);
  filter_lines();
  if (timed) run_timer(TIMER_SORT, TIMER_STOP);
}

enum TraceId : unsigned { TRACE_MAX_WIDTH = 500 };

int leading_blanks(const char* text, int length) {
  int n = 0;
  while (n < length && text[n] == ' ') ++n;
  return n;
}

// The widest size text of the listing: the size column without its padding and final blank,
// measured over the rows that are printed, and never less than the size column's own record.
// Measuring the rows keeps every size aligned: a text counted shorter than it is (the folder
// markers) would otherwise lose characters or its alignment.
int widest_printed_size() {
  int widest = widest_size_text();
  ListingRow* rows = listing_rows();
  for (uint32_t i = 0; i < listing_row_count(); ++i) {
    int start = slot_offset(&rows[i], SIZE);
    if (start < 0) continue;
    int length = bounded_slot_length(&rows[i], SIZE);
    int text = length - leading_blanks(rows[i].text + start, length) - 1;
    if (text > widest) widest = text;
  }
  return widest;
}

// Removes `k` characters at the start of the size column and shortens its recorded length to
// the bare size; every field after it moves left with the text.
void trim_size_column(ListingRow* row, int k) {
  int start = slot_offset(row, SIZE);
  char* at = row->text + start;
  std::memmove(at, at + k, std::strlen(at + k) + 1);
  row->write_pos -= static_cast<uint32_t>(k);
  FieldSpan* size = row_span_to_change(row, SIZE);
  int length = size->length - k;
  while (length > 0 && at[length - 1] == ' ') --length;
  size->length = static_cast<int16_t>(length);
  FieldSpan* spans = row_spans_to_change(row);
  for (uint32_t i = 0; i < row->span_count; ++i) {
    FieldSpan& span = spans[i];
    if (span.start != EMPTY_SPAN && span.start > start) span.start -= static_cast<uint16_t>(k);
  }
}

// /S:*: the size column keeps only as much padding as the widest size needs (none in wide
// output). Never more than the padding itself is removed.
void apply_minimum_size_width() {
  if (!g_settings.show_size || !g_settings.size_min_width) return;
  int widest = widest_printed_size();
  ListingRow* rows = listing_rows();
  for (uint32_t i = 0; i < listing_row_count(); ++i) {
    ListingRow* row = &rows[i];
    int start = slot_offset(row, SIZE);
    if (start < 0) continue;
    int length = bounded_slot_length(row, SIZE);
    int blanks = leading_blanks(row->text + start, length);
    int k = wide_output() ? blanks : length - widest - 1;
    if (k > blanks) k = blanks;
    if (k > 0) trim_size_column(row, k);
  }
}

uint32_t text_after(const ListingRow* row, int slot) {
  int start = slot_offset(row, slot);
  return start < 0 ? 0 : row_text_length(row) - static_cast<uint32_t>(start);
}

// The display columns of the row text from a slot's start to its end, or to another slot's.
uint32_t columns_after(const ListingRow* row, int slot, uint32_t bytes) {
  int start = slot_offset(row, slot);
  return start < 0 ? 0 : text_columns(row->text + start, bytes);
}

void trace_widths(const ListingRow* row, uint32_t full_before, uint32_t full, uint32_t path,
                  uint32_t name, const RowWidths& widths) {
  int start = slot_offset(row, PATH);
  std::printf("%5u>Calculating max width \"%s\" MW(%u", TRACE_MAX_WIDTH,
              start < 0 ? "" : row->text + start, full_before);
  std::printf(",%u)%u", full, widths.widest_full);
  std::printf(" MPW(%u)%u", path, widths.widest_path);
  std::printf(" MFW(%u)%u\n", name, widths.widest_name);
}

// The widest full text, path and name over all rows. A wide cell prints the path part padded
// to the widest path before its name part, so the cells are made wide enough for that too.
void measure_widths(RowWidths* widths) {
  *widths = {0, 0, 0, 0};
  uint32_t widest_cell_tail = 0;
  ListingRow* rows = listing_rows();
  uint32_t count = listing_row_count();
  for (uint32_t i = 0; i < count; ++i) {
    if (i + FETCH_AHEAD < count) fetch_row(&rows[i + FETCH_AHEAD]);
    const ListingRow* row = &rows[i];
    uint32_t full_bytes = text_after(row, PATH);
    uint32_t full_before = columns_after(row, PATH, full_bytes);
    uint32_t size_addition =
        size_in_wide_cells() ? static_cast<uint32_t>(bounded_slot_length(row, SIZE)) + 2 : 0;
    uint32_t full = full_before + size_addition;
    int path_start = slot_offset(row, PATH), name_start = slot_offset(row, NAME);
    uint32_t path = path_start >= 0 && name_start >= path_start
                        ? columns_after(row, PATH, static_cast<uint32_t>(name_start - path_start))
                        : 0;
    uint32_t name = columns_after(row, NAME, text_after(row, NAME));
    RowParts parts;
    select_row_parts(row, &parts);
    uint32_t tail =
        text_columns(parts.name, static_cast<size_t>(parts.name_length)) + size_addition;
    if (full_bytes > widths->widest_full_bytes) widths->widest_full_bytes = full_bytes;
    if (full > widths->widest_full) widths->widest_full = full;
    if (path > widths->widest_path) widths->widest_path = path;
    if (name > widths->widest_name) widths->widest_name = name;
    if (tail > widest_cell_tail) widest_cell_tail = tail;
    if (g_settings.trace) trace_widths(row, full_before, full, path, name, *widths);
  }
  if (!wide_output()) return;
  if (wide_name_cells() && widths->widest_path + widest_cell_tail > widths->widest_full)
    widths->widest_full = widths->widest_path + widest_cell_tail;
  widths->widest_full += 1;
}

// /W=: a cell holds the widest formatted line and two blanks.
uint32_t full_format_cell_width(const PrintState& state) {
  uint32_t widest = 0;
  ListingRow* rows = listing_rows();
  for (uint32_t i = 0; i < listing_row_count(); ++i) {
    RowParts parts;
    select_row_parts(&rows[i], &parts);
    TextSink counter = {nullptr, 0};
    format_row(&counter, &rows[i], parts, state.widths, state.format);
    if (counter.count > widest) widest = counter.count;
  }
  return widest + 2;
}

void lay_out(PrintState* state) {
  uint32_t count = listing_row_count();
  state->layout.line_width = listing_line_width();
  if (wide_name_cells())
    compute_wide_layout(&state->layout, count, state->widths.widest_full, g_settings.wide_columns);
  else if (wide_output())
    compute_wide_layout(&state->layout, count, full_format_cell_width(*state),
                        g_settings.wide_columns);
  else
    compute_wide_layout(&state->layout, count, state->layout.line_width, 0);
}

void print_rows(PrintState* state) {
  ListingRow* rows = listing_rows();
  uint32_t count = listing_row_count();
  if (!wide_output()) {
    uint32_t i = 0;
    if (!state->format && !g_settings.justify_names && !g_settings.bare) {
      bool colored = colors_writable();
      // The first row leaves the output in the default colour, whatever it showed before.
      if (colored && count > 0 && !ansi_rows_settled()) print_row(state, &rows[i++]);
      if (print_plain_rows_together(state->out ? state->out : stdout, rows + i, count - i, colored))
        return;
    }
    for (; i < count; ++i) {
      if (i + FETCH_AHEAD < count) fetch_row(&rows[i + FETCH_AHEAD]);
      print_row(state, &rows[i]);
    }
    return;
  }
  uint64_t positions = static_cast<uint64_t>(state->layout.lines) * state->layout.columns;
  for (uint64_t p = 0; p < positions; ++p) {
    if (p + FETCH_AHEAD < positions) {
      uint32_t ahead = wide_cell_row(state->layout, static_cast<uint32_t>(p + FETCH_AHEAD),
                                     g_settings.wide_vertical);
      if (ahead < count) fetch_row(&rows[ahead]);
    }
    uint32_t index =
        wide_cell_row(state->layout, static_cast<uint32_t>(p), g_settings.wide_vertical);
    print_row(state, index < count ? &rows[index] : nullptr);
  }
  if (state->column != 0) {
    paging_check(0);
    std::fputs("\n", state->out ? state->out : stdout);
    state->column = 0;
  }
}

}  // namespace

void flush_listing() {
  if (output_suppressed()) return;
  sort_and_filter();
  apply_minimum_size_width();
  PrintState state = {};
  state.format = g_settings.output_format;
  if (wide_output() || g_settings.justify_names) measure_widths(&state.widths);
  lay_out(&state);
  bool timed = statistics_on();
  if (timed) run_timer(TIMER_PRINT, TIMER_START);
  print_rows(&state);
  if (timed) run_timer(TIMER_PRINT, TIMER_STOP);
  set_direct_mode(true);
}
