#include "platform/secure_random.h"

#include <sodium.h>

#include <cstdlib>

namespace platform {

std::uint32_t secureRandomBetween(std::uint32_t lowest, std::uint32_t highest) {
  // Without it there is no random source; nothing safe can follow.
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
  return lowest + randombytes_uniform(highest - lowest + 1);
}

}  // namespace platform
