// Pure cuts and texts of event lines: the text in front of a second player, the client
// references of connect and drop lines, weapon phrases, chat texts, suicide means; and the
// "%s" formatting of the event table's messages. Positions follow the console's layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "matchlog/player_table.h"

namespace matchlog {

// The line from the character `offset` places after the start of the first `marker` on, so
// that five characters ("d by ") stand in front of the second player's name; empty when the
// marker is missing.
std::string_view textAfterMarker(std::string_view text, std::string_view marker,
                                 std::size_t offset);

// The killer's part of a kill (") killed by "), team kill ("teamkilled by ") and turret kill
// ("-killed by ") line.
std::string_view killerText(std::string_view text);
std::string_view teamKillerText(std::string_view text);
std::string_view turretKillerText(std::string_view text);

// A vehicle's driver is known only by the text after "controlled by ".
PlayerRecord vehicleDriverReference(std::string_view text);

// "CADD: <id> IP:<address>:<port>": a client that is connecting, not yet named.
PlayerRecord connectReference(std::string_view text);

// "CDROP: <id> IP:..." (or " IPX:"): a lookup-only reference of the client that left.
PlayerRecord dropReference(std::string_view text);

// The weapon word after " using " and the words the announcement says for it.
std::string_view weaponWord(std::string_view text);
std::string_view weaponPhrase(std::string_view word);

// What a suicide was done with: the word in the parentheses of " killed self (...)" or
// " committed suicide (...)", or "turret" for " selfkilled ".
std::string_view suicideMeans(std::string_view text);

// The chat text after the row's pattern; a canned line loses its sound part from the last "~".
std::string_view chatText(std::string_view text, std::string_view pattern);

// The text after the first ": ": the mission name of a mission load line.
std::string_view textAfterColon(std::string_view text);

// A message with its first "%s" replaced by a value, as the three parts it is written from.
struct FilledMessage {
  std::string_view before;
  std::string_view value;
  std::string_view after;
};
FilledMessage fillMessage(std::string_view message, std::string_view value);

// A whole number as text, made without the heap.
class NumberText {
 public:
  explicit NumberText(std::int32_t value);
  operator std::string_view() const { return {digits_, size_}; }

 private:
  char digits_[12];
  std::size_t size_;
};

// Texts appended one after another: the text grows once, and each part is copied into place
// (a literal's length is known without counting it).
inline std::size_t partSize(std::string_view part) {
  return part.size();
}
template <std::size_t N>
std::size_t partSize(const char (&)[N]) {
  return N - 1;
}
inline std::size_t partSize(const FilledMessage& part) {
  return part.before.size() + part.value.size() + part.after.size();
}
inline char* copyPart(char* at, std::string_view part) {
  if (!part.empty()) std::memcpy(at, part.data(), part.size());
  return at + part.size();
}
template <std::size_t N>
char* copyPart(char* at, const char (&part)[N]) {
  std::memcpy(at, part, N - 1);
  return at + N - 1;
}
inline char* copyPart(char* at, const FilledMessage& part) {
  return copyPart(copyPart(copyPart(at, part.before), part.value), part.after);
}
template <typename... Parts>
void appendParts(std::string& text, const Parts&... parts) {
  const std::size_t start = text.size();
  text.resize(start + (partSize(parts) + ...));
  char* at = text.data() + start;
  ((at = copyPart(at, parts)), ...);
}
// The text becomes the parts. It keeps its buffer, and the bytes it held are overwritten
// rather than cleared first.
template <typename... Parts>
void assignParts(std::string& text, const Parts&... parts) {
  text.resize((partSize(parts) + ...));
  char* at = text.data();
  ((at = copyPart(at, parts)), ...);
}
template <typename... Parts>
std::string joinParts(const Parts&... parts) {
  std::string text;
  appendParts(text, parts...);
  return text;
}

// Lower-case ASCII letters, other bytes as they are.
bool containsIgnoringCase(std::string_view text, std::string_view lowerNeedle);

}  // namespace matchlog
