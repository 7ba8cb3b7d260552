#include "matchlog/event_text.h"

namespace matchlog {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Characters from the 0-based position `from` up to the first `end`; empty when the end
// marker is missing or comes first.
std::string_view cutBetween(std::string_view text, std::size_t from, std::size_t end) {
  if (end == npos || end <= from) return {};
  return text.substr(from, end - from);
}

}  // namespace

std::string_view textAfterMarker(std::string_view text, std::string_view marker,
                                 std::size_t offset) {
  const std::size_t at = text.find(marker);
  if (at == npos || at + offset + 1 > text.size()) return {};
  return text.substr(at + offset + 1);
}

std::string_view killerText(std::string_view text) {
  return textAfterMarker(text, ") killed by ", 6);
}

std::string_view teamKillerText(std::string_view text) {
  return textAfterMarker(text, "teamkilled by ", 8);
}

std::string_view turretKillerText(std::string_view text) {
  return textAfterMarker(text, "-killed by ", 5);
}

PlayerRecord vehicleDriverReference(std::string_view text) {
  constexpr std::string_view kMarker = "olled by ";
  PlayerRecord driver;
  driver.Name = kUnknown;
  if (const std::size_t at = text.find(kMarker); at != npos) {
    driver.ClientId = text.substr(at + kMarker.size());
  }
  return driver;
}

PlayerRecord connectReference(std::string_view text) {
  PlayerRecord client;
  client.Name = kUnassigned;
  // The id stands between "CADD: " at the line's start and " IP:".
  client.ClientId = cutBetween(text, 6, text.find(" IP:"));
  if (text.find("CADD: ") != npos) {
    if (const std::size_t ip = text.find("IP:"); ip != npos) {
      const std::string_view rest = text.substr(ip + 3);
      client.IP = rest.substr(0, rest.find(':'));
    }
  }
  return client;
}

PlayerRecord dropReference(std::string_view text) {
  PlayerRecord client;
  client.Name = kDisconnect;
  std::size_t end = text.find(" IP:");
  if (end == npos) end = text.find(" IPX:");
  client.ClientId = cutBetween(text, 7, end);
  return client;
}

}  // namespace matchlog
