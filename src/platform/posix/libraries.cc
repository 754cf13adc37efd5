// Libraries loaded by their sonames, "lib<name>.so.<version>": never by the unversioned
// development link, which may lead to another version whose calls differ. Their symbols are
// kept to themselves so that they never replace calls of the program or of other libraries.
#include "platform/libraries.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/errors.h"

LoadedLibrary* load_library(const char* name, int version) {
  char file[256];
  int length = std::snprintf(file, sizeof file, "lib%s.so.%d", name, version);
  void* library = nullptr;
  if (length > 0 && static_cast<size_t>(length) < sizeof file)
    library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) set_last_error(ERROR_MOD_NOT_FOUND);
  return static_cast<LoadedLibrary*>(library);
}

void* library_call(LoadedLibrary* library, const char* name) {
  void* call = library ? dlsym(library, name) : nullptr;
  if (call == nullptr) set_last_error(ERROR_PROC_NOT_FOUND);
  return call;
}
