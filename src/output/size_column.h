// The size column (and the compressed-size column of /C:B): the size text of an entry, the
// folder and junction markers, cluster rounding, the running byte totals, and the compression
// column of /C and /C:P.
#pragma once
#include <cstddef>
#include <cstdint>

struct ExaminationHandle;

// The attribute value that says that no attributes are known: the size is only counted.
constexpr uint32_t SIZE_NO_ATTRIBUTES = 0xFFFFFFFF;

// Builds the size text for an entry of `size` bytes with `attributes` (or SIZE_NO_ATTRIBUTES),
// marks folders and junctions in the open row, adds the size shown to `*total` (when `total` is
// not null) and, when sizes are shown, emits the text right-aligned in the column width followed
// by a blank into `target` (SIZE or COMPRESSED). For SIZE it also raises the widest size text
// and stores the size in the open row. `handle` answers the allocated size under /G (may be null).
void emit_size_column(const ExaminationHandle* handle, int target, uint64_t size,
                      uint32_t attributes, uint64_t* total);

// The most digits that a file's size may have for emit_plain_size under the options as they
// stand: a whole size without separators, or within the locale's first digit group, in a column
// no wider than 24; 0 where that form does not apply (another size form, clusters, hidden
// sizes, a wider column).
size_t plain_size_digits();
// The size column of a file (no folder) of `size` bytes, as emit_size_column gives it into
// SIZE, for a size of at most `digits` (plain_size_digits, not 0) digits. False, with nothing
// done, for a longer size or where the open row has no room: emit_size_column gives it then.
bool emit_plain_size(uint64_t size, size_t digits, uint64_t* total);

// The compression column of an entry of `size` bytes whose compressed size is `compressed_size`;
// `kind` holds the entry's folder and reparse-point bits when the entry is compressed and its
// compressed size was read, or SIZE_NO_ATTRIBUTES otherwise. /C and /C:P show the percentage
// saved, /C:B the compressed size; the compressed-byte total grows, a compressed file is counted
// and marked in the open row, and the row receives the compressed size. Nothing under /C:N.
void emit_compression_column(const ExaminationHandle* handle, uint64_t size,
                             uint64_t compressed_size, uint32_t kind);

// The column width, fixed at the first size shown (0 before it).
int size_column_width();
// The longest size text produced so far (folder markers count 5, junction markers 10).
int widest_size_text();
// Forgets the column width and the widest text, as at the start of a run.
void reset_size_column();
