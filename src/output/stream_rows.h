// Stream rows: under /: one row per named stream of a file, right after the file's own row, and
// the snapshots of file rows that keep stream rows next to their files when the listing is sorted.
#pragma once
#include <cstdint>

#include "platform/files.h"

struct ListingRow;

// A counted copy of the row just closed, text included, or nullptr in direct mode, while output
// is suppressed, or when no row was closed yet. The copy does not depend on the row it was taken
// from, which the duplicate pass or the line filter may release.
ListingRow* take_row_snapshot();
// Hands a snapshot that stream rows refer to over to the row store: it lives until
// release_row_snapshots.
void keep_row_snapshot(ListingRow* snapshot);
// Releases a snapshot that no row refers to; nothing for nullptr.
void release_row_snapshot(ListingRow* snapshot);
// Releases every kept snapshot (the end of the run, with the rows).
void release_row_snapshots();

// Emits the row of one named stream of a file: the file's times, the stream size in the size
// column (added to the byte total), blank or unknown file-only columns, and the file name followed
// by the stream name (`stream_name_length` bytes). `entry` is the file's directory entry,
// `display_path` and `name` the path and name as its row showed them; `snapshot` (may be null)
// becomes the row's parent when streams are grouped with their files.
void emit_stream_row(ListingRow* snapshot, const FindData* entry, const char* full_path,
                     const char* display_path, const char* name, const char* stream_name,
                     uint32_t stream_name_length, uint64_t stream_size);
