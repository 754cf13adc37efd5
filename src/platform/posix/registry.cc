// Dispatches registry calls to the provider whose key tree holds the path.
#include "platform/registry.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/posix/registry_provider.h"

namespace {

// Opens registry keys by root and path, and passes later work on an open key to the provider that
// opened it. A path is tried against the providers in array order, and the first match decides the
// outcome, with only the text below its prefix handed on. Callers hold an opaque handle that is
// really a heap-allocated pair of provider and provider state, so it must be closed once and not
// used afterwards. A null function in a provider's table marks an operation it does not offer, and
// the answer is then given here. Work relative to an open key goes through a second table, matched
// by provider.
const RegistryProvider* const PROVIDERS[] = {&APP_PATHS_PROVIDER, &PROCESSOR_PROVIDER,
                                             &USER_STORE_PROVIDER};

// The handle owns the state: it comes from the provider's open or open_child and is released only
// through that provider's close.
struct OpenKey {
  const RegistryProvider* provider;
  void* state;
};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The part of `path` below `prefix`, or nullptr when `path` is not `prefix` or below it.
// Separators may be doubled or trail; letters compare without regard to case.
const char* below_prefix(const char* path, const char* prefix) {
  while (is_separator(*path)) ++path;
  size_t length = std::strlen(prefix);
  if (strncasecmp(path, prefix, length) != 0) return nullptr;
  const char* rest = path + length;
  // A match must end on a whole component: for a prefix ending "App Paths", "App Paths2" leaves
  // "2" and is rejected, while "App Paths\\x.exe" yields "x.exe".
  if (*rest != '\0' && !is_separator(*rest)) return nullptr;
  while (is_separator(*rest)) ++rest;
  // Points into the caller's string; an empty result means the prefix key itself, unlike nullptr.
  return rest;
}

uint32_t open_with(RegistryRoot root, const char* subkey, bool create, bool write,
                   RegistryKey** out) {
  if (subkey == nullptr || out == nullptr) return ERROR_INVALID_PARAMETER;
  for (const RegistryProvider* provider : PROVIDERS) {
    if (provider->root != root) continue;
    const char* rest = below_prefix(subkey, provider->prefix);
    if (rest == nullptr) continue;
    if (provider->open == nullptr) return ERROR_ACCESS_DENIED;
    void* state = nullptr;
    uint32_t status = provider->open(rest, create, write, &state);
    // A matching provider's failure is final; later providers are not tried.
    if (status != ERROR_SUCCESS) return status;
    OpenKey* key = new (std::nothrow) OpenKey{provider, state};
    if (key == nullptr) {
      // No handle will own the state now, so it is released here.
      if (provider->close) provider->close(state);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    *out = reinterpret_cast<RegistryKey*>(key);
    return ERROR_SUCCESS;
  }
  return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
}

// A bare cast with no check: the key must be non-null and still open.
OpenKey* open_key(RegistryKey* key) {
  return reinterpret_cast<OpenKey*>(key);
}

const RegistrySubkeyOperations* const SUBKEY_OPERATIONS[] = {&USER_STORE_SUBKEYS};

// Compares table addresses, so a provider without an entry yields nullptr and its keys refuse
// subkey calls.
const RegistrySubkeyOperations* subkey_operations(const OpenKey* key) {
  for (const RegistrySubkeyOperations* operations : SUBKEY_OPERATIONS)
    if (operations->provider == key->provider) return operations;
  return nullptr;
}

uint32_t open_child(RegistryKey* key, const char* name, bool create, bool write,
                    RegistryKey** out) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (name == nullptr || out == nullptr) return ERROR_INVALID_PARAMETER;
  OpenKey* parent = open_key(key);
  const RegistrySubkeyOperations* operations = subkey_operations(parent);
  if (operations == nullptr) return ERROR_ACCESS_DENIED;
  void* state = nullptr;
  uint32_t status = operations->open_child(parent->state, name, create, write, &state);
  if (status != ERROR_SUCCESS) return status;
  OpenKey* child = new (std::nothrow) OpenKey{parent->provider, state};
  if (child == nullptr) {
    // The parent's close also releases child states, so open and open_child must produce states
    // that the same close accepts.
    if (parent->provider->close) parent->provider->close(state);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *out = reinterpret_cast<RegistryKey*>(child);
  return ERROR_SUCCESS;
}

}  // namespace

uint32_t registry_open_key(RegistryRoot root, const char* subkey, bool write, RegistryKey** out) {
  return open_with(root, subkey, false, write, out);
}

// Creating always asks for write access too, so a read-only provider refuses it even for a key
// that exists.
uint32_t registry_create_key(RegistryRoot root, const char* subkey, RegistryKey** out) {
  return open_with(root, subkey, true, true, out);
}

uint32_t registry_query_info_key(RegistryKey* key, uint32_t* subkeys, uint32_t* longest_name) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  OpenKey* open = open_key(key);
  if (open->provider->query_info == nullptr) return ERROR_ACCESS_DENIED;
  return open->provider->query_info(open->state, subkeys, longest_name);
}

uint32_t registry_enum_key(RegistryKey* key, uint32_t index, char* name, uint32_t* size) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  OpenKey* open = open_key(key);
  // Reported as the end of the list, so an enumeration loop stops normally.
  if (open->provider->enum_key == nullptr) return ERROR_NO_MORE_ITEMS;
  return open->provider->enum_key(open->state, index, name, size);
}

uint32_t registry_query_value(RegistryKey* key, const char* name, uint32_t* type, void* data,
                              uint32_t* size) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  OpenKey* open = open_key(key);
  if (open->provider->query_value == nullptr) return ERROR_FILE_NOT_FOUND;
  // A null name means the default value; providers get "" and can read name[0] without a null
  // check.
  return open->provider->query_value(open->state, name ? name : "", type, data, size);
}

uint32_t registry_set_value(RegistryKey* key, const char* name, uint32_t type, const void* data,
                            uint32_t size) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  OpenKey* open = open_key(key);
  if (open->provider->set_value == nullptr) return ERROR_ACCESS_DENIED;
  return open->provider->set_value(open->state, name ? name : "", type, data, size);
}

uint32_t registry_delete_tree(RegistryRoot root, const char* subkey) {
  if (subkey == nullptr) return ERROR_INVALID_PARAMETER;
  for (const RegistryProvider* provider : PROVIDERS) {
    if (provider->root != root) continue;
    const char* rest = below_prefix(subkey, provider->prefix);
    if (rest == nullptr) continue;
    // The App Paths and processor providers leave this null, so deleting at or below their
    // prefixes is denied.
    if (provider->delete_tree == nullptr) return ERROR_ACCESS_DENIED;
    return provider->delete_tree(rest);
  }
  return ERROR_FILE_NOT_FOUND;
}

void registry_close_key(RegistryKey* key) {
  if (key == nullptr) return;
  OpenKey* open = open_key(key);
  // The provider's state goes first, since it is reached through the pair deleted next.
  if (open->provider->close) open->provider->close(open->state);
  delete open;
}

uint32_t registry_open_subkey(RegistryKey* key, const char* name, bool write, RegistryKey** out) {
  return open_child(key, name, false, write, out);
}

uint32_t registry_create_subkey(RegistryKey* key, const char* name, RegistryKey** out) {
  return open_child(key, name, true, true, out);
}

uint32_t registry_delete_subkey_tree(RegistryKey* key, const char* name) {
  if (key == nullptr) return ERROR_INVALID_HANDLE;
  if (name == nullptr) return ERROR_INVALID_PARAMETER;
  OpenKey* parent = open_key(key);
  const RegistrySubkeyOperations* operations = subkey_operations(parent);
  if (operations == nullptr) return ERROR_ACCESS_DENIED;
  // Works from the parent's state and opens no child handle, so there is nothing further to close.
  return operations->delete_child(parent->state, name);
}
