// The summary after the listing: the bytes, files and folders shown, the compression savings,
// and the disk space of the listed roots.
#pragma once

struct DiskSpace;

// The disk-space query: fills the space of the disk that holds `path`, or fails.
using DiskSpaceQuery = bool (*)(const char* path, DiskSpace* out);

// Prints the current time under /T:N, then (when `listed` tells that a path, a base folder or
// the default pattern was walked, and neither bare output nor the summary mode "none" says
// otherwise) the totals of g_listing_totals and the disk space of the roots in g_search_roots
// as the summary mode chooses. Every line goes through emit_field with NO_SLOT.
void print_summary(bool listed);
// The same through another disk-space query.
void print_summary_with(bool listed, DiskSpaceQuery query);
