// Registry provider, not filled in yet: its key does not exist.
#include "platform/errors.h"
#include "platform/posix/registry_provider.h"

namespace {

uint32_t open_missing(const char*, bool, bool, void**) {
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace

const RegistryProvider APP_PATHS_PROVIDER = {
    HKEY_LOCAL_MACHINE_ROOT,
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    open_missing,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
