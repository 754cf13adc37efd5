// Version resources of program files: the size of a file's version information, the block that
// holds it, and the values queried from that block by path, shaped like the Windows version API.
#pragma once
#include <cstdint>

// The bytes that file_version_info needs for the program file `path`, or 0 with the last error
// set: ERROR_RESOURCE_DATA_NOT_FOUND when the image has no resource section,
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version resource, ERROR_BAD_EXE_FORMAT for a file
// that is no PE image (or whose headers point outside it), ERROR_ACCESS_DENIED for a folder, or
// the error of the open or the read.
uint32_t file_version_info_size(const char* path);

// Fills `data` (`size` bytes, as file_version_info_size gave) with the version information of
// `path`; false with the last error set (those of file_version_info_size, and
// ERROR_INSUFFICIENT_BUFFER when `size` is too small).
bool file_version_info(const char* path, uint32_t size, void* data);

// Finds the value that `sub_block` names in a block filled by file_version_info. The path is made
// of key names separated by backslashes, compared without regard to ASCII case; empty components
// are skipped. "\" alone is the fixed file information, "\VarFileInfo\Translation" the array of
// 32-bit translations (language word, code-page word), "\StringFileInfo\040904B0\FileVersion" a
// string. A string is converted from UTF-16 to UTF-8 inside the block; `*length` receives its
// length in bytes with the terminator, a binary value's length in bytes. `*value` stays valid as
// long as the block. False with ERROR_RESOURCE_TYPE_NOT_FOUND when no such value exists, or
// ERROR_INVALID_DATA when the block is damaged.
bool version_query_value(const void* block, const char* sub_block, const void** value,
                         uint32_t* length);
