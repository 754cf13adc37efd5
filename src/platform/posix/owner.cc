// The owner of a file: the uid from stat, its account from the user database (getpwuid_r) and
// the host name as the account's domain.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/errors.h"
#include "platform/examination.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/native_path.h"
#include "platform/posix/path_status.h"

namespace {

constexpr size_t FIRST_ROOM = 1024;
constexpr size_t LARGEST_ROOM = 1 << 20;

// The user name of `uid` into `out` (room for `size` bytes); false with the last error set.
bool user_name(uid_t uid, char* out, size_t size) {
  // Tries rooms of 1024, 4096 and so on up to 1048576 bytes, six at most, moving on only when
  // getpwuid_r reports with ERANGE that the buffer is too small.
  for (size_t room = FIRST_ROOM; room <= LARGEST_ROOM; room *= 4) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[room]);
    if (!buffer) {
      set_last_error(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    int err = getpwuid_r(uid, &entry, buffer.get(), room, &found);
    if (err == ERANGE) continue;
    // getpwuid_r returns its error number directly. ENOENT and ESRCH pass on to the null test
    // below, so they count as a uid without an account.
    if (err != 0 && err != ENOENT && err != ESRCH) {
      set_last_error_from_errno(err);
      return false;
    }
    if (!found) {
      set_last_error(ERROR_NONE_MAPPED);
      return false;
    }
    if (std::strlen(found->pw_name) >= size) {
      set_last_error(ERROR_INSUFFICIENT_BUFFER);
      return false;
    }
    // pw_name points into buffer, which is freed on return, so the name has to be copied out here.
    std::strcpy(out, found->pw_name);
    return true;
  }
  set_last_error(ERROR_INSUFFICIENT_BUFFER);
  return false;
}

bool host_name(char* out, size_t size) {
  if (gethostname(out, size) != 0) {
    set_last_error_from_errno(errno);
    return false;
  }
  // A host name cut to fit may come back without a terminator, so the last byte is forced to be
  // one.
  out[size - 1] = '\0';
  return true;
}

bool fits(const char* text, const char* buffer, uint32_t room) {
  return buffer && std::strlen(text) < room;
}

}  // namespace

bool file_owner(const char* path, uint32_t* owner) {
  struct stat st;
  if (!stat_windows_path(path, &st)) return false;
  *owner = static_cast<uint32_t>(st.st_uid);
  return true;
}

// On entry the sizes give the room, terminator included. When either text does not fit or its
// buffer is null, both sizes become the room needed and neither buffer is written; on success they
// become the lengths without terminator. For the account "root" that is 5 and 4.
bool lookup_account(uint32_t owner, char* account, uint32_t* account_size, char* domain,
                    uint32_t* domain_size) {
  char name[256];
  char host[256];
  if (!user_name(static_cast<uid_t>(owner), name, sizeof name)) return false;
  if (!host_name(host, sizeof host)) return false;
  if (!fits(name, account, *account_size) || !fits(host, domain, *domain_size)) {
    *account_size = static_cast<uint32_t>(std::strlen(name) + 1);
    *domain_size = static_cast<uint32_t>(std::strlen(host) + 1);
    set_last_error(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::strcpy(account, name);
  std::strcpy(domain, host);
  *account_size = static_cast<uint32_t>(std::strlen(name));
  *domain_size = static_cast<uint32_t>(std::strlen(host));
  return true;
}
