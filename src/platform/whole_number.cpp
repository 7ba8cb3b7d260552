#include "platform/whole_number.h"

namespace platform {
namespace {

constexpr std::int64_t kMin = INT32_MIN;
constexpr std::int64_t kMax = INT32_MAX;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accumulates digits of one base; stops as soon as the magnitude leaves the 32-bit range, so
// the 64-bit accumulator can never overflow.
std::optional<std::int64_t> magnitude(std::string_view digits, int base, std::int64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    const int digit = base == 16 ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;

  std::string_view hexDigits;
  bool hex = true;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    hexDigits = text.substr(2);
  } else if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    hexDigits = text.substr(1);
  } else {
    hex = false;
  }
  if (hex) {
    const auto value = magnitude(hexDigits, 16, kMax);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
  }

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto value = magnitude(text, 10, negative ? -kMin : kMax);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -*value : *value);
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
  const std::optional<std::int32_t> port = parseWholeNumber(text);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

}  // namespace platform
