// The FTP transport over libcurl, which does the protocol: logon, passive mode (EPSV, then
// PASV), IPv6, explicit TLS, timeouts and keeping the connection open between listings.
//
// The library is loaded when the first FTP site is listed, not when the program starts: with
// the libraries it needs in turn it is some thirty files, whose loading would cost every run a
// few milliseconds that only FTP listings use.
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/errors.h"
#include "platform/ftp_listing.h"
#include "platform/libraries.h"
#include "platform/posix/ftp_transport.h"

namespace {

// Silence on the connection for this long fails the step (connect, greeting, any reply, any
// read of data).
constexpr long SILENCE_LIMIT_S = 30;

// The library's calls that the transport makes, found in the loaded library.
struct CurlCalls {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* curl);
  CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* curl);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
};

CurlCalls g_curl;
bool g_curl_loaded = false;
std::once_flag g_curl_ready;

// Loads the library and initialises it once; false when it is missing or lacks a call.
bool load_curl() {
  std::call_once(g_curl_ready, [] {
    LoadedLibrary* library = load_library("curl", 4);
    if (library == nullptr) return;
    CurlCalls calls;
    bool found = find_call(library, "curl_global_init", &calls.global_init) &&
                 find_call(library, "curl_easy_init", &calls.easy_init) &&
                 find_call(library, "curl_easy_setopt", &calls.easy_setopt) &&
                 find_call(library, "curl_easy_perform", &calls.easy_perform) &&
                 find_call(library, "curl_easy_getinfo", &calls.easy_getinfo) &&
                 find_call(library, "curl_easy_cleanup", &calls.easy_cleanup) &&
                 find_call(library, "curl_slist_append", &calls.slist_append) &&
                 find_call(library, "curl_slist_free_all", &calls.slist_free_all);
    if (!found || calls.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    g_curl = calls;
    g_curl_loaded = true;
  });
  return g_curl_loaded;
}

struct Code {
  CURLcode curl;
  uint32_t code;
};

const Code CURL_CODES[] = {
    {CURLE_OK, ERROR_SUCCESS},
    {CURLE_OPERATION_TIMEDOUT, ERROR_INTERNET_TIMEOUT},
    {CURLE_COULDNT_CONNECT, ERROR_INTERNET_CANNOT_CONNECT},
    {CURLE_COULDNT_RESOLVE_HOST, ERROR_INTERNET_NAME_NOT_RESOLVED},
    {CURLE_URL_MALFORMAT, ERROR_INTERNET_INVALID_URL},
    {CURLE_LOGIN_DENIED, ERROR_INTERNET_LOGIN_FAILURE},
    {CURLE_REMOTE_ACCESS_DENIED, ERROR_PATH_NOT_FOUND},
    {CURLE_REMOTE_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND},
    {CURLE_PARTIAL_FILE, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_GOT_NOTHING, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_RECV_ERROR, ERROR_INTERNET_CONNECTION_ABORTED},
    {CURLE_SEND_ERROR, ERROR_INTERNET_CONNECTION_RESET},
    {CURLE_USE_SSL_FAILED, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_SSL_CONNECT_ERROR, ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
    {CURLE_PEER_FAILED_VERIFICATION, ERROR_INTERNET_INVALID_CA},
    {CURLE_SSL_CACERT_BADFILE, ERROR_INTERNET_INVALID_CA},
    {CURLE_OUT_OF_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
};

uint32_t code_of(CURLcode result) {
  for (const Code& entry : CURL_CODES)
    if (entry.curl == result) return entry.code;
  return ERROR_INTERNET_EXTENDED_ERROR;
}

size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Every reply line of the server passes here; only the feature list is wanted.
size_t note_reply(char* data, size_t size, size_t count, void* target) {
  size_t length = size * count;
  while (length && (data[length - 1] == '\n' || data[length - 1] == '\r')) --length;
  if (feat_line_offers_mlst(data, length)) *static_cast<bool*>(target) = true;
  return size * count;
}

// Percent-encodes a path for the URL; "/" stays a separator, and a leading "/" (a path from the
// root, not from the logon folder) becomes "%2F".
std::string url_path(const std::string& folder) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < folder.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folder[i]);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::strchr("-._~", c) || (c == '/' && i > 0);
    if (plain && c) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

}  // namespace

struct FtpTransport {
  CURL* curl = nullptr;
  std::string base;  // "ftp://host:port/"
  bool mlsd = false;
  uint32_t connections = 0;
};

namespace {

void count_connections(FtpTransport* t) {
  long made = 0;
  if (g_curl.easy_getinfo(t->curl, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK && made > 0)
    t->connections += static_cast<uint32_t>(made);
}

void set_common_options(CURL* curl, const FtpEndpoint& at) {
  g_curl.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  g_curl.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  g_curl.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, SILENCE_LIMIT_S);
  g_curl.easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, SILENCE_LIMIT_S);
  g_curl.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  g_curl.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, SILENCE_LIMIT_S);
  g_curl.easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  g_curl.easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  if (!at.anonymous) {
    g_curl.easy_setopt(curl, CURLOPT_USERNAME, at.user.c_str());
    g_curl.easy_setopt(curl, CURLOPT_PASSWORD, at.password.c_str());
  }
  if (at.secure) {
    g_curl.easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // The system's trusted certificates, at the places that the TLS library's own variables
    // name when they are set.
    if (const char* file = std::getenv("SSL_CERT_FILE"))
      g_curl.easy_setopt(curl, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"))
      g_curl.easy_setopt(curl, CURLOPT_CAPATH, dir);
  }
}

}  // namespace

FtpTransport* ftp_transport_open(const FtpEndpoint& at, uint32_t* error) {
  if (!load_curl()) {
    *error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  auto* t = new FtpTransport;
  t->curl = g_curl.easy_init();
  if (!t->curl) {
    delete t;
    *error = ERROR_INTERNET_INTERNAL_ERROR;
    return nullptr;
  }
  bool v6 = at.host.find(':') != std::string::npos;
  t->base = "ftp://" + (v6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port) + "/";
  set_common_options(t->curl, at);
  // Logon and the feature list, with no transfer: the connection stays open for the listings.
  curl_slist* feat = g_curl.slist_append(nullptr, "FEAT");
  g_curl.easy_setopt(t->curl, CURLOPT_URL, t->base.c_str());
  g_curl.easy_setopt(t->curl, CURLOPT_NOBODY, 1L);
  g_curl.easy_setopt(t->curl, CURLOPT_QUOTE, feat);
  g_curl.easy_setopt(t->curl, CURLOPT_HEADERFUNCTION, note_reply);
  g_curl.easy_setopt(t->curl, CURLOPT_HEADERDATA, &t->mlsd);
  CURLcode result = g_curl.easy_perform(t->curl);
  count_connections(t);
  g_curl.easy_setopt(t->curl, CURLOPT_QUOTE, nullptr);
  g_curl.easy_setopt(t->curl, CURLOPT_NOBODY, 0L);
  g_curl.easy_setopt(t->curl, CURLOPT_HEADERFUNCTION, nullptr);
  g_curl.easy_setopt(t->curl, CURLOPT_HEADERDATA, nullptr);
  g_curl.slist_free_all(feat);
  if (result != CURLE_OK) {
    *error = code_of(result);
    ftp_transport_close(t);
    return nullptr;
  }
  *error = ERROR_SUCCESS;
  return t;
}

bool ftp_transport_offers_mlsd(const FtpTransport* t) {
  return t->mlsd;
}

uint32_t ftp_transport_list(FtpTransport* t, const std::string& folder, bool mlsd,
                            std::string* out) {
  std::string url = t->base + url_path(folder);
  g_curl.easy_setopt(t->curl, CURLOPT_URL, url.c_str());
  g_curl.easy_setopt(t->curl, CURLOPT_CUSTOMREQUEST, mlsd ? "MLSD" : nullptr);
  g_curl.easy_setopt(t->curl, CURLOPT_WRITEFUNCTION, append_body);
  g_curl.easy_setopt(t->curl, CURLOPT_WRITEDATA, out);
  CURLcode result = g_curl.easy_perform(t->curl);
  count_connections(t);
  g_curl.easy_setopt(t->curl, CURLOPT_WRITEDATA, nullptr);
  return code_of(result);
}

uint32_t ftp_transport_connections(const FtpTransport* t) {
  return t->connections;
}

void ftp_transport_close(FtpTransport* t) {
  if (!t) return;
  if (t->curl) g_curl.easy_cleanup(t->curl);
  delete t;
}
