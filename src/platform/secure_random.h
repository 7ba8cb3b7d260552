// Numbers from the operating system's secure random source.
#pragma once

#include <cstdint>

namespace platform {

// Uniform in lowest..highest, both included (highest >= lowest).
std::uint32_t secureRandomBetween(std::uint32_t lowest, std::uint32_t highest);

}  // namespace platform
