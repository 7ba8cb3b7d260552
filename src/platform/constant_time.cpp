#include "platform/constant_time.h"

#include <sodium.h>

namespace platform {
namespace {

static_assert(crypto_generichash_BYTES == 32, "compared with crypto_verify_32");
using Digest = unsigned char[crypto_generichash_BYTES];

void digest(std::string_view text, Digest& out) {
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
}

}  // namespace

bool equalInConstantTime(std::string_view given, std::string_view secret) {
  static const bool ready = sodium_init() >= 0;
  (void)ready;  // hashing and comparing need nothing that can fail to set up
  // Compared as their digests, the texts always take the same 32-byte comparison, whatever
  // their lengths and wherever they differ.
  Digest a;
  Digest b;
  digest(given, a);
  digest(secret, b);
  return crypto_verify_32(a, b) == 0;
}

}  // namespace platform
