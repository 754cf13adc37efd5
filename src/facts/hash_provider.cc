// The hash digests through OpenSSL's libcrypto (EVP), which picks SHA-NI, AVX2 or plain code
// for the processor at run time. Each digest is fetched once for the run: an implicit fetch
// on every start would cost more than hashing a small file.
//
// The library is loaded when the first digest starts, not when the program starts: loading and
// relocating it costs every run about a millisecond, and most runs show no checksum. Only its
// header is used at build time, for the types of the calls.
#include "facts/hash_provider.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include "platform/errors.h"
#include "platform/libraries.h"

namespace {

const char* const DIGEST_NAMES[CHECKSUM_KINDS] = {nullptr,  "MD5",    "SHA1",  "SHA224",
                                                  "SHA256", "SHA384", "SHA512"};

// The library's calls that the digests make, found in the loaded library.
struct CryptoCalls {
  decltype(&EVP_MD_fetch) md_fetch;
  decltype(&EVP_MD_CTX_new) ctx_new;
  decltype(&EVP_MD_CTX_free) ctx_free;
  decltype(&EVP_DigestInit_ex) init;
  decltype(&EVP_DigestUpdate) update;
  decltype(&EVP_DigestFinal_ex) final;
};

// Why the library is not there: the error of its load or of the first call it lacks.
uint32_t g_load_error = ERROR_SUCCESS;

// The calls, or nullptr when the library is missing or lacks one of them. Loaded once
// (thread-safe: the search's workers digest files too) and kept for the life of the process.
const CryptoCalls* crypto() {
  static const CryptoCalls* const LOADED = []() -> const CryptoCalls* {
    static CryptoCalls calls;
    LoadedLibrary* library = load_library("crypto", OPENSSL_VERSION_MAJOR);
    bool found = library && find_call(library, "EVP_MD_fetch", &calls.md_fetch) &&
                 find_call(library, "EVP_MD_CTX_new", &calls.ctx_new) &&
                 find_call(library, "EVP_MD_CTX_free", &calls.ctx_free) &&
                 find_call(library, "EVP_DigestInit_ex", &calls.init) &&
                 find_call(library, "EVP_DigestUpdate", &calls.update) &&
                 find_call(library, "EVP_DigestFinal_ex", &calls.final);
    if (!found) g_load_error = last_error();
    return found ? &calls : nullptr;
  }();
  return LOADED;
}

EVP_MD* fetch_digest(ChecksumKind kind) {
  return crypto()->md_fetch(nullptr, DIGEST_NAMES[kind], nullptr);
}

// The fetched digests, made on first use (thread-safe) and kept for the life of the process;
// called only once the library is loaded.
const EVP_MD* digest_of(ChecksumKind kind) {
  static EVP_MD* const FETCHED[CHECKSUM_KINDS] = {
      nullptr,
      fetch_digest(CHECKSUM_MD5),
      fetch_digest(CHECKSUM_SHA1),
      fetch_digest(CHECKSUM_SHA224),
      fetch_digest(CHECKSUM_SHA256),
      fetch_digest(CHECKSUM_SHA384),
      fetch_digest(CHECKSUM_SHA512),
  };
  return FETCHED[kind];
}

EVP_MD_CTX* native_of(HashContext* context) {
  return static_cast<EVP_MD_CTX*>(context->native);
}

}  // namespace

bool hash_library_ready() {
  if (crypto() != nullptr) return true;
  set_last_error(g_load_error);
  return false;
}

bool hash_start(HashContext* context, ChecksumKind kind) {
  context->native = nullptr;
  if (!hash_library_ready()) return false;
  const EVP_MD* digest = kind == CHECKSUM_CRC32 ? nullptr : digest_of(kind);
  if (!digest) return false;
  EVP_MD_CTX* native = crypto()->ctx_new();
  if (!native) return false;
  if (crypto()->init(native, digest, nullptr) != 1) {
    crypto()->ctx_free(native);
    return false;
  }
  context->native = native;
  return true;
}

void hash_update(HashContext* context, const void* data, size_t length) {
  if (context->native) crypto()->update(native_of(context), data, length);
}

void hash_final(HashContext* context, uint8_t* out) {
  if (!context->native) return;
  unsigned int written = 0;
  crypto()->final(native_of(context), out, &written);
  hash_release(context);
}

void hash_release(HashContext* context) {
  if (context->native) crypto()->ctx_free(native_of(context));
  context->native = nullptr;
}
