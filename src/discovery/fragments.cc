// The fragments column of /_, /_:N and /_:P, read from the allocation map run by run.
#include "discovery/fragments.h"

#include <cinttypes>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "control/memory.h"
#include "diag/stat_timers.h"
#include "discovery/examination.h"
#include "output/listing_rows.h"
#include "platform/errors.h"

void start_fragment_text(FragmentText* fragments) {
  fragments->text = static_cast<char*>(counted_alloc_zeroed(FRAGMENT_TEXT_STEP));
  fragments->capacity = FRAGMENT_TEXT_STEP;
  fragments->text[0] = '_';
  fragments->length = 1;
}

void append_fragment_pair(FragmentText* fragments, uint64_t lcn, uint64_t clusters) {
  for (;;) {
    uint32_t room = fragments->capacity - fragments->length;
    size_t kept = bounded_format(fragments->text + fragments->length, room,
                                 "%" PRIu64 "x%" PRIu64 ",", lcn, clusters);
    // With 64 bytes and 50 characters held, the 11 characters of "1234567x16," just fit, as 50 +
    // 11 + 3 is 64. With 51 held the sum is 65, so the buffer grows to 128 and the pair is
    // formatted again.
    if (fragments->length + kept + 3 <= fragments->capacity) {
      fragments->length += static_cast<uint32_t>(kept);
      return;
    }
    // Drops the partly written pair, so the text ends at its last complete pair while the buffer
    // is enlarged.
    fragments->text[fragments->length] = '\0';
    uint32_t grown = fragments->capacity + FRAGMENT_TEXT_STEP;
    void* block = counted_realloc(fragments->text, grown);
    if (!block) {
      print_message(
          "Can't print allocation map because of memory allocation error. Try removing /_\n");
      fatal_exit();
    }
    fragments->text = static_cast<char*>(block);
    fragments->capacity = grown;
  }
}

void end_fragment_pairs(FragmentText* fragments) {
  // A length of 1 is the bare underscore, which has no pair to trim.
  if (fragments->length > 1 && fragments->text[fragments->length - 1] == ',')
    fragments->text[--fragments->length] = '\0';
}

void release_fragment_text(FragmentText* fragments) {
  counted_free(fragments->text);
  *fragments = {};
}

void read_fragments(const ExaminationHandle* handle) {
  FormatPause facts;
  bool timed = statistics_on();
  if (timed) run_timer(TIMER_FRAGMENTS, TIMER_START);
  bool pairs = g_settings.fragment_display == 1;
  FragmentText fragments;
  start_fragment_text(&fragments);
  uint32_t count = 0;
  RetrievalExtent extent;
  // Each extent's next_vcn is where the following query starts. Two extents covering clusters 0 to
  // 7 and 8 to 19 give _2 as a count, or two pairs with 8 and 12 clusters.
  for (uint64_t vcn = 0;; vcn = extent.next_vcn) {
    bool last = retrieval_pointers(handle, vcn, &extent);
    uint32_t error = last ? ERROR_SUCCESS : last_error();
    // End of file means there is no extent at this position, so an empty map is not an error and
    // the count form shows _0.
    if (error == ERROR_HANDLE_EOF) break;
    // ERROR_MORE_DATA comes with a filled extent and more to follow. Another error gives up the
    // map, yet still emits an empty field for the column, frees the text and stops the timer.
    if (!last && error != ERROR_MORE_DATA) {
      if (g_settings.show_hidden_errors)
        print_message("Can not Print allocation map: %s\n", format_system_error(error));
      emit_field(FRAGMENTS, "%6s ", "");
      release_fragment_text(&fragments);
      if (timed) run_timer(TIMER_FRAGMENTS, TIMER_STOP);
      return;
    }
    ++count;
    if (pairs)
      append_fragment_pair(&fragments, static_cast<uint64_t>(extent.lcn),
                           extent.next_vcn - extent.starting_vcn);
    // A next_vcn that does not advance would repeat the same query forever, so it ends the loop as
    // well.
    if (last || extent.next_vcn <= vcn) break;
  }
  if (timed) run_timer(TIMER_FRAGMENTS, TIMER_STOP);
  if (pairs) {
    end_fragment_pairs(&fragments);
    emit_field(FRAGMENTS, "%s ", fragments.text);
  } else {
    bounded_format(fragments.text + 1, fragments.capacity - 1, "%u", count);
    emit_field(FRAGMENTS, "%6s ", fragments.text);
  }
  release_fragment_text(&fragments);
}
