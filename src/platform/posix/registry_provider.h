// A provider serves one key tree of the registry: the key `prefix` under `root` and everything
// below it. The dispatcher hands it the rest of the path below the prefix ("" for the prefix key
// itself) and keeps the state it returns for the open key. An operation a provider leaves
// nullptr is refused with ERROR_ACCESS_DENIED.
#pragma once
#include <cstdint>

#include "platform/registry.h"

struct RegistryProvider {
  RegistryRoot root;
  const char* prefix;
  uint32_t (*open)(const char* rest, bool create, bool write, void** state);
  uint32_t (*query_info)(void* state, uint32_t* subkeys, uint32_t* longest_name);
  uint32_t (*enum_key)(void* state, uint32_t index, char* name, uint32_t* size);
  uint32_t (*query_value)(void* state, const char* name, uint32_t* type, void* data,
                          uint32_t* size);
  uint32_t (*set_value)(void* state, const char* name, uint32_t type, const void* data,
                        uint32_t size);
  uint32_t (*delete_tree)(const char* rest);
  void (*close)(void* state);
};

// The registered application paths, made from the desktop entries.
extern const RegistryProvider APP_PATHS_PROVIDER;
// The processor description ("~MHz"), read from /proc/cpuinfo.
extern const RegistryProvider PROCESSOR_PROVIDER;
// The per-user store of the program's own key, a folder under the user's configuration folder.
extern const RegistryProvider USER_STORE_PROVIDER;

// Operations on one named subkey of an open key, for a provider whose key names may hold the
// separators. `open_child` fills `*child` with the state of the subkey (created when `create`).
struct RegistrySubkeyOperations {
  const RegistryProvider* provider;
  uint32_t (*open_child)(void* state, const char* name, bool create, bool write, void** child);
  uint32_t (*delete_child)(void* state, const char* name);
};

extern const RegistrySubkeyOperations USER_STORE_SUBKEYS;
