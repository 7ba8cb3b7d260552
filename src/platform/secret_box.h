// Protection of stored passwords: libsodium's secretbox (XSalsa20-Poly1305) under a random key
// kept in a key file of its own. A protected value is the prefix "{vexmoor-secretbox}" and the
// base64 of nonce and ciphertext; text without the prefix is no protected value at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SecretBox {
 public:
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::string_view kPrefix = "{vexmoor-secretbox}";

  // A fresh random key.
  static SecretBox generate();
  // Nothing unless the bytes are a key of kKeySize bytes.
  static std::optional<SecretBox> fromKey(std::string_view keyBytes);

  SecretBox(const SecretBox& other) = default;
  SecretBox& operator=(const SecretBox& other) = default;
  ~SecretBox();

  const std::string& key() const { return key_; }

  static bool isProtected(std::string_view stored) { return stored.starts_with(kPrefix); }
  // A new nonce each time, so equal passwords give different texts.
  std::string protect(std::string_view plain) const;
  // The password, or nothing when the text is not ours, damaged or protected under another key.
  std::optional<std::string> unprotect(std::string_view stored) const;

 private:
  explicit SecretBox(std::string key) : key_(std::move(key)) {}
  std::string key_;
};

// The key file beside the settings.
struct KeyFileRead {
  // notAKey: a file of the wrong size, which can protect and open nothing.
  enum class Status { loaded, missing, notAKey, unreadable };
  Status status = Status::missing;
  std::optional<SecretBox> box;  // when loaded
  // When notAKey, what is wrong with it; when unreadable, the system's words.
  std::string reason;
  bool madePrivate = false;  // it was open to others and is now mode 0600
};

// A key file that others may read or write is made 0600 on the way.
KeyFileRead readKeyFile(const std::string& path);
// Mode 0600, replaced atomically. Returns the system's words on failure.
std::optional<std::string> writeKeyFile(const std::string& path, const SecretBox& box);

}  // namespace platform
