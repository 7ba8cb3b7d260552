/*
 * Seals texts under one key into prefixed base64, opens them again, and reads and writes the file
 * holding the key. Under the base64 lie the nonce, the authentication tag and the ciphertext, in
 * that order, and sealing and opening must agree on it. Both factories initialise libsodium before
 * a box exists, so the other methods use it without a check.
 */
#include "platform/secret_box.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/private_file.h"

namespace platform {
namespace {

static_assert(SecretBox::kKeySize == crypto_secretbox_KEYBYTES);

// sodium_init gives 1 when the library was set up already, so only a negative result is a failure.
void initSodium() {
  // Without it the random source is not set up; nothing safe can follow.
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

SecretBox SecretBox::generate() {
  initSodium();
  std::string key(kKeySize, '\0');
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
  return SecretBox(std::move(key));
}

std::optional<SecretBox> SecretBox::fromKey(std::string_view keyBytes) {
  if (keyBytes.size() != kKeySize) return std::nullopt;
  initSodium();
  return SecretBox(std::string(keyBytes));
}

SecretBox::~SecretBox() {
  // A plain memset before the memory is freed could be optimised away; sodium_memzero is not.
  sodium_memzero(key_.data(), key_.size());
}

std::string SecretBox::protect(std::string_view plain) const {
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    plain.size());
  // The nonce is stored in clear ahead of the ciphertext, since opening needs the same one.
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, bytesOf(plain), plain.size(),
                        sealed.data(), bytesOf(key_));
  // An 8-byte password seals to 24 + 16 + 8 = 48 bytes, which take 64 base64 characters; the
  // length here is 65, with the NUL.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return std::string(kPrefix) + text;
}

std::optional<std::string> SecretBox::unprotect(std::string_view stored) const {
  if (!isProtected(stored)) return std::nullopt;
  stored.remove_prefix(kPrefix.size());
  if (stored.empty()) return std::nullopt;
  // Base64 decodes to fewer bytes than it has characters, so this size is enough.
  std::vector<unsigned char> sealed(stored.size());
  std::size_t sealedSize = 0;
  if (sodium_base642bin(sealed.data(), sealed.size(), stored.data(), stored.size(), nullptr,
                        &sealedSize, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  // Keeps both subtractions below from wrapping around. Exactly 40 bytes is valid: a sealed empty
  // text.
  if (sealedSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const std::size_t cipherSize = sealedSize - crypto_secretbox_NONCEBYTES;
  std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified first, so a wrong key or a changed byte fails here instead of yielding
  // garbage.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 sealed.data() + crypto_secretbox_NONCEBYTES, cipherSize,
                                 sealed.data(), bytesOf(key_)) != 0) {
    return std::nullopt;
  }
  return plain;
}

KeyFileRead readKeyFile(const std::string& path) {
  KeyFileRead result;
  FileRead file = readWholeFile(path);
  if (file.status == FileRead::Status::missing) return result;
  if (file.status == FileRead::Status::failed) {
    result.status = KeyFileRead::Status::unreadable;
    result.reason = file.reason;
    return result;
  }
  result.box = SecretBox::fromKey(file.bytes);
  result.status = result.box ? KeyFileRead::Status::loaded : KeyFileRead::Status::notAKey;
  if (!result.box) {
    result.reason = "it holds " + std::to_string(file.bytes.size()) + " bytes, not " +
                    std::to_string(SecretBox::kKeySize);
    if (!file.bytes.empty() && file.bytes.back() == '\n') result.reason += ", ending in a line feed";
  }
  // The box has its own copy of the key by now, so this one is wiped.
  sodium_memzero(file.bytes.data(), file.bytes.size());
  struct stat status {};
  // Mode 0644 leaves 044 under the mask and is tightened; 0600 leaves 0. A file that is no key is
  // tightened too, and a failed chmod does not alter the status.
  if (::stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0) {
    result.madePrivate = ::chmod(path.c_str(), 0600) == 0;
  }
  return result;
}

std::optional<std::string> writeKeyFile(const std::string& path, const SecretBox& box) {
  return writePrivateFile(path, box.key());
}

}  // namespace platform
