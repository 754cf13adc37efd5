// What the directory search of a run has to fill: the names alone, or every fact of an entry.
#pragma once

#include "platform/files.h"

// The attribute bits that a names-only search fills from the folder's entry type and the name
// (a link's DIRECTORY bit from one look at its target).
constexpr uint32_t NAMES_ONLY_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                           FILE_ATTRIBUTE_REPARSE_POINT;

// FIND_NAMES_ONLY when nothing of the run reads a fact that only a status query gives (size,
// times, the attribute bits outside NAMES_ONLY_ATTRIBUTES): a bare listing without a format,
// whose selection, sort keys, colours and exit status need only names, entry types and the
// hidden bit. FIND_FULL otherwise. A new column, selection or sort key that reads such a fact
// in a bare listing has to be named here.
FindDetail listing_search_detail();
