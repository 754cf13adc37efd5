// The Internet calls for FTP: sessions, connections kept open for reuse, and folder searches
// whose listing is parsed here and matched with the directory-search rules.
#include "platform/ftp.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/ftp_listing.h"
#include "platform/posix/ftp_transport.h"
#include "platform/posix/name_match.h"
#include "platform/time.h"

enum HandleKind { SESSION_HANDLE, CONNECTION_HANDLE, SEARCH_HANDLE };

// A logged-on connection with the last listing it read: a walk lists each folder twice (its
// entries, then its subfolders), and the second listing is answered from here.
struct Pooled {
  FtpEndpoint endpoint;
  FtpTransport* transport = nullptr;
  bool cached = false;
  std::string cached_folder;
  std::vector<FindData> cached_entries;
};

struct InternetHandle {
  HandleKind kind;
  Pooled* pooled = nullptr;       // connection
  std::vector<FindData> entries;  // search
  size_t next = 0;                // search
};

namespace {

// Connections that were closed by their caller stay logged on for the next connection to the
// same server with the same credentials: a walk over many folders then talks over one.
std::mutex g_idle_lock;
std::vector<Pooled*> g_idle;
uint32_t g_connections_closed = 0;  // made by transports that are gone

bool same_endpoint(const FtpEndpoint& a, const FtpEndpoint& b) {
  return a.host == b.host && a.port == b.port && a.anonymous == b.anonymous && a.user == b.user &&
         a.password == b.password && a.secure == b.secure;
}

Pooled* take_idle(const FtpEndpoint& at) {
  std::lock_guard<std::mutex> hold(g_idle_lock);
  for (size_t i = 0; i < g_idle.size(); ++i) {
    if (!same_endpoint(g_idle[i]->endpoint, at)) continue;
    Pooled* p = g_idle[i];
    g_idle.erase(g_idle.begin() + static_cast<std::ptrdiff_t>(i));
    return p;
  }
  return nullptr;
}

void put_idle(Pooled* p) {
  std::lock_guard<std::mutex> hold(g_idle_lock);
  g_idle.push_back(p);
}

// A host text that can be handed to the resolver: letters, digits, "-", "." and "_" for names,
// hexadecimal digits, ":" and "." for IPv6 addresses. Anything else is no host at all.
bool plausible_host(const char* host) {
  if (!host || !*host || std::strlen(host) > 253) return false;
  for (const char* p = host; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.' || c == '_' || c == ':' || c == '%';
    if (!ok) return false;
  }
  return true;
}

struct Collect {
  std::vector<FindData>* entries;
};

void collect_entry(const FindData& data, void* context) {
  static_cast<Collect*>(context)->entries->push_back(data);
}

// Keeps the entries whose names match `name`: a pattern with wildcards by the directory-search
// rules; a plain name by itself, the exact spelling first and else without regard to case.
bool filter_entries(std::vector<FindData>* entries, const std::string& name) {
  NamePattern pattern;
  if (!compile_name_pattern(name.c_str(), &pattern)) return false;
  if (!has_wildcards(name.c_str())) {
    for (const FindData& e : *entries)
      if (name == e.name) {
        FindData only = e;
        entries->assign(1, only);
        return true;
      }
  }
  std::vector<FindData> kept;
  for (const FindData& e : *entries)
    if (name_matches(pattern, e.name)) kept.push_back(e);
  entries->swap(kept);
  return true;
}

}  // namespace

InternetHandle* internet_open(const char*) {
  auto* h = new InternetHandle;
  h->kind = SESSION_HANDLE;
  return h;
}

InternetHandle* internet_connect(InternetHandle* session, const char* host, uint16_t port,
                                 const char* user, const char* password, bool secure) {
  if (!session || session->kind != SESSION_HANDLE) {
    set_last_error(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  if (!plausible_host(host)) {
    set_last_error(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  FtpEndpoint at;
  at.host = host;
  at.port = port ? port : INTERNET_DEFAULT_FTP_PORT;
  at.anonymous = user == nullptr || !*user;
  if (!at.anonymous) {
    at.user = user;
    at.password = password ? password : "";
  }
  at.secure = secure;
  Pooled* pooled = take_idle(at);
  if (!pooled) {
    uint32_t error = ERROR_SUCCESS;
    FtpTransport* t = ftp_transport_open(at, &error);
    if (!t) {
      set_last_error(error);
      return nullptr;
    }
    pooled = new Pooled;
    pooled->endpoint = at;
    pooled->transport = t;
  }
  auto* h = new InternetHandle;
  h->kind = CONNECTION_HANDLE;
  h->pooled = pooled;
  return h;
}

InternetHandle* ftp_find_first(InternetHandle* connection, const char* path, FindData* out) {
  if (!connection || connection->kind != CONNECTION_HANDLE) {
    set_last_error(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  std::string text = path ? path : "";
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.empty()) name = "*";
  Pooled* pooled = connection->pooled;
  auto search = std::make_unique<InternetHandle>();
  search->kind = SEARCH_HANDLE;
  if (pooled->cached && pooled->cached_folder == folder) {
    search->entries = pooled->cached_entries;
    pooled->cached = false;
  } else {
    pooled->cached = false;
    bool mlsd = ftp_transport_offers_mlsd(pooled->transport);
    std::string listing;
    uint32_t error = ftp_transport_list(pooled->transport, folder, mlsd, &listing);
    if (error != ERROR_SUCCESS) {
      set_last_error(error);
      return nullptr;
    }
    Collect collect = {&search->entries};
    parse_listing(listing.data(), listing.size(), mlsd, true, system_time_as_filetime(),
                  collect_entry, &collect);
    pooled->cached = true;
    pooled->cached_folder = folder;
    pooled->cached_entries = search->entries;
  }
  if (!filter_entries(&search->entries, name)) {
    set_last_error(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (!internet_find_next(search.get(), out)) return nullptr;
  return search.release();
}

bool internet_find_next(InternetHandle* search, FindData* out) {
  if (!search || search->kind != SEARCH_HANDLE) {
    set_last_error(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return false;
  }
  if (search->next >= search->entries.size()) {
    set_last_error(ERROR_NO_MORE_FILES);
    return false;
  }
  copy_find_data(out, search->entries[search->next++]);
  return true;
}

void internet_close(InternetHandle* handle) {
  if (!handle) return;
  if (handle->kind == CONNECTION_HANDLE && handle->pooled) put_idle(handle->pooled);
  delete handle;
}

uint32_t ftp_connections_made() {
  std::lock_guard<std::mutex> hold(g_idle_lock);
  uint32_t made = g_connections_closed;
  for (const Pooled* idle : g_idle) made += ftp_transport_connections(idle->transport);
  return made;
}

void ftp_release_connections() {
  std::lock_guard<std::mutex> hold(g_idle_lock);
  for (Pooled* idle : g_idle) {
    g_connections_closed += ftp_transport_connections(idle->transport);
    ftp_transport_close(idle->transport);
    delete idle;
  }
  g_idle.clear();
}
