// The registry as the program uses it: a few keys with values, opened, read, enumerated,
// written and deleted like the Windows registry calls. On this platform each key tree is served
// by a provider of its own (Linux facts, or a per-user store); a key that no provider serves
// does not exist.
#pragma once
#include <cstdint>

constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

enum RegistryRoot { HKEY_LOCAL_MACHINE_ROOT = 0, HKEY_CURRENT_USER_ROOT = 1 };

struct RegistryKey;

// Opens `subkey` ("\"-separated, case-insensitive) of `root` (RegOpenKeyExA). Fills `*out` and
// returns ERROR_SUCCESS, or returns the error (ERROR_FILE_NOT_FOUND for a missing key,
// ERROR_ACCESS_DENIED for a write to a key that cannot be written).
uint32_t registry_open_key(RegistryRoot root, const char* subkey, bool write, RegistryKey** out);
// Opens `subkey`, creating it and the keys above it where they are missing (RegCreateKeyExA).
uint32_t registry_create_key(RegistryRoot root, const char* subkey, RegistryKey** out);
// The number of subkeys and the length of the longest subkey name, without the terminator
// (RegQueryInfoKeyA).
uint32_t registry_query_info_key(RegistryKey* key, uint32_t* subkeys, uint32_t* longest_name);
// The name of subkey `index` into `name` (`*size` bytes, the terminator included); on success
// `*size` holds the name's length. ERROR_NO_MORE_ITEMS past the last subkey, ERROR_MORE_DATA when
// the buffer is too small (RegEnumKeyExA).
uint32_t registry_enum_key(RegistryKey* key, uint32_t index, char* name, uint32_t* size);
// Reads the value `name` (nullptr or "" for the default value) into `data` (`*size` bytes).
// Fills `*type` (when not nullptr) and `*size` with the value's type and size (a REG_SZ size
// includes its terminator). ERROR_MORE_DATA with the needed size in `*size` when `data` is too
// small or nullptr; ERROR_FILE_NOT_FOUND when the value is missing (RegQueryValueExA).
uint32_t registry_query_value(RegistryKey* key, const char* name, uint32_t* type, void* data,
                              uint32_t* size);
// Writes the value `name` (nullptr or "" for the default value) (RegSetValueExA).
uint32_t registry_set_value(RegistryKey* key, const char* name, uint32_t type, const void* data,
                            uint32_t size);
// Deletes `subkey` of `root` with everything below it (SHDeleteKeyA).
uint32_t registry_delete_tree(RegistryRoot root, const char* subkey);
// Closes a key from registry_open_key or registry_create_key (RegCloseKey).
void registry_close_key(RegistryKey* key);

// Opens, creates (with the keys above it already open) or deletes with everything below it the
// subkey `name` of an open key. `name` is one key name taken as it stands: a backslash or a slash
// in it is part of the name, not a separator, so that a name such as "/\:" stays one key.
// ERROR_ACCESS_DENIED where the key's provider keeps no such names.
uint32_t registry_open_subkey(RegistryKey* key, const char* name, bool write, RegistryKey** out);
uint32_t registry_create_subkey(RegistryKey* key, const char* name, RegistryKey** out);
uint32_t registry_delete_subkey_tree(RegistryKey* key, const char* name);
