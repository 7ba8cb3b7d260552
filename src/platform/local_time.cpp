#include "platform/local_time.h"

#include <array>

namespace platform {
namespace {

std::string localTime(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  std::array<char, 64> text{};
  return std::string(text.data(), std::strftime(text.data(), text.size(), format, &local));
}

}  // namespace

std::string localTimeStamp() {
  return localTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S %z");
}

std::string isoLocalTime(std::time_t when) {
  std::string text = localTime(when, "%Y-%m-%dT%H:%M:%S%z");
  // strftime writes the offset as +0200; ISO 8601 beside a full time wants +02:00.
  if (text.size() >= 4) text.insert(text.size() - 2, ":");
  return text;
}

}  // namespace platform
