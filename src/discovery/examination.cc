/*
 * Opens listed files to read facts through a handle and puts their times back afterwards.
 * open_for_examination starts with the strongest access the settings call for, falls back to
 * weaker ones and notes the times; query_file_facts reads through the handle; finish_examination
 * restores the times and closes it. The messages take their reason from the last system error, so
 * each has to be issued before another call can change that error.
 */
#include "discovery/examination.h"

#include <cstdio>

#include "cmdline/settings.h"
#include "control/console_output.h"
#include "control/failure.h"
#include "platform/errors.h"

namespace {

enum TraceId : unsigned {
  TRACE_OPENED_FOR_READING = 340,
  TRACE_OPENED_FOR_FACTS = 341,
  TRACE_OPENED_JUNCTION = 342,
};

void trace_open(unsigned id, const char* what, const char* full_path,
                const ExaminationHandle* handle) {
  if (!g_settings.trace) return;
  std::printf("%5u>%s CreateFile(%s)=%08lX\n", id, what, full_path,
              static_cast<unsigned long>(examination_handle_value(handle)));
}

// The times to put back: the file's own, read through the handle, where that works.
void remember_times(const ExaminationHandle* handle, const FindData* entry, FileTimes* times) {
  *times = {entry->creation_time, entry->access_time, entry->write_time};
  FileFacts facts;
  // When this query fails, the entry's times stay in place, so the later restore still has values
  // to write.
  if (g_settings.keep_access_time && file_information_by_handle(handle, &facts))
    *times = {facts.creation_time, facts.access_time, facts.write_time};
}

}  // namespace

void report_examination_error(const char* format, const char* full_path) {
  if (!g_settings.show_hidden_errors) return;
  print_message(format, full_path, format_system_error(last_error()));
}

bool open_for_examination(const char* full_path, const FindData* entry, ExaminationHandle* handle,
                          FileTimes* times) {
  *handle = {};
  *times = {entry->creation_time, entry->access_time, entry->write_time};
  bool opened = false;
  if (g_settings.keep_access_time) {
    opened = open_examination_handle(full_path, EXAMINE_READ_WRITE, EXAMINE_FOLLOW, handle);
    if (!opened) report_examination_error("Can't open %s and restore file times: %s\n", full_path);
  }
  // Without checksums, a failed read-write attempt skips plain reading and goes straight to the
  // attributes-only attempt below. A successful one enters this block just to share the trace and
  // the noting of times.
  if (any_checksum_wanted() || opened) {
    if (!opened) opened = open_examination_handle(full_path, EXAMINE_READ, EXAMINE_FOLLOW, handle);
    if (opened) {
      trace_open(TRACE_OPENED_FOR_READING, "Opened for examination?", full_path, handle);
      remember_times(handle, entry, times);
      return true;
    }
    report_examination_error("Can't open %s for reading: %s\n", full_path);
  }
  opened = open_examination_handle(full_path, EXAMINE_ATTRIBUTES, EXAMINE_FOLLOW, handle);
  // Reported before the trace, whose output could replace the last error.
  if (!opened) report_examination_error("Can't open %s for examination: %s\n", full_path);
  trace_open(TRACE_OPENED_FOR_FACTS, "Opened for examination?", full_path, handle);
  if (opened) remember_times(handle, entry, times);
  return opened;
}

bool open_reparse_point(const char* full_path, ExaminationHandle* handle) {
  static const ExaminationAccess ATTEMPTS[] = {EXAMINE_READ_WRITE, EXAMINE_READ,
                                               EXAMINE_ATTRIBUTES};
  bool opened = false;
  for (ExaminationAccess access : ATTEMPTS) {
    // Read-write access serves the restoring of times, so without that setting the attempts start
    // at plain reading.
    if (access == EXAMINE_READ_WRITE && !g_settings.keep_access_time) continue;
    opened = open_examination_handle(full_path, access, EXAMINE_REPARSE_POINT, handle);
    if (opened) break;
  }
  // Here the trace comes before the report, and printing may change the last error, so the code of
  // the last attempt is kept aside and put back for the message.
  uint32_t error = last_error();
  trace_open(TRACE_OPENED_JUNCTION, "Opened junction for examination?", full_path, handle);
  set_last_error(error);
  if (!opened) report_examination_error("Can't open %s for examination: %s\n", full_path);
  return opened;
}

void finish_examination(ExaminationHandle* handle, const char* full_path, const FileTimes* times) {
  if (!examination_handle_valid(handle)) return;
  if (g_settings.keep_access_time) {
    // Each time is set by its own call, so a failure names the one concerned and the others are
    // still attempted. The calls need the open handle and therefore come before the close.
    if (!set_file_time(handle, &times->creation_time, nullptr, nullptr))
      report_examination_error("Can not reset file create time of %s: %s\n", full_path);
    if (!set_file_time(handle, nullptr, &times->access_time, nullptr))
      report_examination_error("Can not reset file access time of %s: %s\n", full_path);
    if (!set_file_time(handle, nullptr, nullptr, &times->write_time))
      report_examination_error("Can not reset file write time of %s: %s\n", full_path);
  }
  if (!close_examination_handle(handle))
    report_examination_error("Can not close handle on %s for examination: %s\n", full_path);
}

bool query_file_facts(const ExaminationHandle* handle, const char* full_path, FileFacts* facts) {
  // On failure the facts are zeroed, so a caller that goes on after false reads zeros and not
  // leftovers.
  if (file_information_by_handle(handle, facts)) return true;
  *facts = {};
  report_examination_error("Can not get %s link/id/recent: %s\n", full_path);
  return false;
}
