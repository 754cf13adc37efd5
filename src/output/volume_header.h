// The volume header: one line per volume that the listing's roots lie on (its name, serial
// number and file-system type), with the file-system capabilities under /K:A.
#pragma once

struct VolumeInfo;

// The volume query: fills the facts of the volume whose root is `root`, or fails with the last
// error set (ERROR_DIR_NOT_ROOT for a folder that is not a volume root).
using VolumeQuery = bool (*)(const char* root, VolumeInfo* out);

// Prints the header for every listed root (g_search_roots) in order, each volume once. Nothing
// under bare output or with the header off. A root whose volume cannot be found is skipped, with
// a message under /!.
void print_volume_header();
// The same through another volume query.
void print_volume_header_with(VolumeQuery query);
