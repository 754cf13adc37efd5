// The field layout of one row: the row text as it stands, the justified or bare forms, or the
// elements of the output format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ListingRow;

// Where printed text goes: a stream, or nowhere when only its length is wanted.
struct TextSink {
  std::FILE* stream;  // nullptr: count only
  uint32_t count;     // display columns written so far
};
void sink_text(TextSink* sink, const char* text, size_t length);
void sink_blanks(TextSink* sink, long count);

// The path and name parts of a row as the printers show them.
struct RowParts {
  const char* path;
  int path_length;
  const char* name;
  int name_length;
};

// The measurements over all rows that alignment needs.
// The measurements over all rows that alignment needs, in display columns; the hexadecimal
// column of /J /N shows bytes and takes the byte count.
struct RowWidths {
  uint32_t widest_full;  // path and name (wide output: plus one column and the size addition)
  uint32_t widest_path;
  uint32_t widest_name;
  uint32_t widest_full_bytes;  // path and name in bytes
};

// The length of a slot's text, kept inside the row text (0 for a slot never filled).
int bounded_slot_length(const ListingRow* row, int slot);

// Prints the fields of `row` into `sink`: through `format` when it is not null, otherwise the
// row text, justified (/J, with the hexadecimal column under /N) or bare (/B, /F). `parts` are
// the path and name parts chosen by the printer.
void format_row(TextSink* sink, const ListingRow* row, const RowParts& parts,
                const RowWidths& widths, const char* format);
