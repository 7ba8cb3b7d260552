// Whole-number conversion of typed or stored text.
//
// Accepted: leading blanks (space, tab), then either an optional "+" or "-" and decimal digits,
// or one of the prefixes "$", "x", "X", "0x", "0X" and hexadecimal digits. Nothing may follow
// the digits. The value must fit a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Empty result for empty text, a stray character or a value out of range; never throws.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// A TCP port: a whole number from 1 to 65535, else nothing.
std::optional<std::uint16_t> parsePort(std::string_view text);

}  // namespace platform
