// Program search: the base folders (the current folder and the PATH folders of /Path and
// /PathE, and those of /B:) searched with the search list, and the registered application
// paths (App Paths) of /Path and /PathR.
#pragma once

// Walks every base folder once, in list order, with the search list. A folder met again (the
// same full path, after its alias) is skipped. In the program search (/Path, /PathE), when
// every pattern of the search list is a plain name (wildcard matching, no wildcards, no path,
// no recursion), each name is looked up in the folder as the file system looks names up
// (exactly, on this platform) instead of reading the folder whole. Returns true when the list
// was not empty.
bool walk_base_folders();

// The App Paths scan. Does nothing unless the search list is not empty and the scan is on
// (/Path, /PathR); otherwise sets `*searched` and lists every registered program whose subkey
// name matches the search list (a pattern that makes the path matter is tested with the
// program's full path), with the subkey name as the annotation of its row.
void scan_app_paths(bool* searched);
