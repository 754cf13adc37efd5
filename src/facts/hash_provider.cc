// The hash digests through OpenSSL's libcrypto (EVP), which picks SHA-NI, AVX2 or plain code
// for the processor at run time. Each digest is fetched once for the run: an implicit fetch
// on every start would cost more than hashing a small file.
#include "facts/hash_provider.h"

#include <openssl/evp.h>

namespace {

const char* const DIGEST_NAMES[CHECKSUM_KINDS] = {nullptr,  "MD5",    "SHA1",  "SHA224",
                                                  "SHA256", "SHA384", "SHA512"};

EVP_MD* fetch_digest(ChecksumKind kind) {
  return EVP_MD_fetch(nullptr, DIGEST_NAMES[kind], nullptr);
}

// The fetched digests, made on first use (thread-safe) and kept for the life of the process.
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

bool hash_start(HashContext* context, ChecksumKind kind) {
  context->native = nullptr;
  const EVP_MD* digest = kind == CHECKSUM_CRC32 ? nullptr : digest_of(kind);
  if (!digest) return false;
  EVP_MD_CTX* native = EVP_MD_CTX_new();
  if (!native) return false;
  if (EVP_DigestInit_ex(native, digest, nullptr) != 1) {
    EVP_MD_CTX_free(native);
    return false;
  }
  context->native = native;
  return true;
}

void hash_update(HashContext* context, const void* data, size_t length) {
  if (context->native) EVP_DigestUpdate(native_of(context), data, length);
}

void hash_final(HashContext* context, uint8_t* out) {
  if (!context->native) return;
  unsigned int written = 0;
  EVP_DigestFinal_ex(native_of(context), out, &written);
  hash_release(context);
}

void hash_release(HashContext* context) {
  EVP_MD_CTX_free(native_of(context));
  context->native = nullptr;
}
