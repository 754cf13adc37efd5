// The owner column: the account that owns a file, looked up as "domain\account".
#include "control/failure.h"
#include "control/memory.h"
#include "discovery/examination.h"
#include "platform/errors.h"

namespace {

bool fail(const char* format, const char* full_path) {
  report_examination_error(format, full_path);
  return false;
}

}  // namespace

bool read_owner(const char* full_path, char* out, uint32_t size) {
  uint32_t owner;
  if (!file_owner(full_path, &owner))
    return fail("Can not GetFileSecurity length %s: %s\n", full_path);
  // The first lookup only learns the lengths of the two names.
  uint32_t account_size = 0;
  uint32_t domain_size = 0;
  if (lookup_account(owner, nullptr, &account_size, nullptr, &domain_size) ||
      last_error() != ERROR_INSUFFICIENT_BUFFER)
    return fail("Can not LookupAccountSid length %s: %s\n", full_path);
  char* account = static_cast<char*>(counted_alloc_zeroed(account_size));
  char* domain = static_cast<char*>(counted_alloc_zeroed(domain_size));
  bool found = lookup_account(owner, account, &account_size, domain, &domain_size);
  if (found) {
    bounded_format(out, size, "%s\\%s", domain, account);
  } else {
    fail("Can not LookupAccountSid %s: %s\n", full_path);
  }
  counted_free(account);
  counted_free(domain);
  return found;
}
