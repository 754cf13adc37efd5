// Reading a text file that must be a regular file: a FIFO, device or socket of that name is
// neither opened (which could wait for a writer or act on a device) nor read.
#pragma once
#include <cstdio>

// Opens `path` for reading when it is a regular file (after following links). nullptr with the
// last error set otherwise: ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it is missing,
// ERROR_ACCESS_DENIED for a folder, a FIFO, a device or a socket, or the error of the open.
FILE* open_regular_file(const char* path, const char* mode);
