// Shared libraries that a run loads when it first needs them, and the calls they export. A
// library linked at start is loaded and relocated by every run, also by the many that never
// call it.
#pragma once

struct LoadedLibrary;

// Loads the library whose name all platforms share (e.g. "crypto" for OpenSSL's libcrypto) in
// interface version `version` (the major version its file name carries); a library already
// loaded is found again. nullptr with the last error set (ERROR_MOD_NOT_FOUND) when it is
// missing or does not load.
LoadedLibrary* load_library(const char* name, int version);

// The address of the call `name` in `library`; nullptr with the last error set
// (ERROR_PROC_NOT_FOUND) when the library exports none of that name.
void* library_call(LoadedLibrary* library, const char* name);

// Finds the call `name` in `library` as a function pointer of its type; false when it is
// missing.
template <typename Call>
bool find_call(LoadedLibrary* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(library_call(library, name));
  return *call != nullptr;
}
