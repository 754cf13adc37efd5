// Reading the content of a file opened for examination, shaped like ReadFile and SetFilePointer
// on the handle's own file position.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/examination.h"

// Moves the file position of the handle to the start of the file. False with the last error
// set (ERROR_INVALID_HANDLE for no handle or a handle that may not read the content).
bool rewind_examination_handle(const ExaminationHandle* handle);

// Reads up to `size` bytes from the file position into `buffer` and advances the position.
// Fills `done` with the bytes read (0 at the end of the file) and returns true; false with the
// last error set when the read failed (`done` is then 0).
bool read_examination_handle(const ExaminationHandle* handle, void* buffer, size_t size,
                             size_t* done);

// Tells the system that the handle's file will be read once from start to end, so that it
// reads ahead generously. A hint: nothing happens where it is not understood.
void advise_sequential_read(const ExaminationHandle* handle);
