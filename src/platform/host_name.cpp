/*
 * Asks gethostname into a zeroed buffer whose last byte stays as the terminator.
 */
#include "platform/host_name.h"

#include <unistd.h>

#include <array>

namespace platform {

std::string localHostName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return std::string(name.data());
}

}  // namespace platform
