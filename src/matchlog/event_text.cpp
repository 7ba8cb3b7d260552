/*
 * Cuts the parts an announcement needs out of a console line, such as client ids, weapon words,
 * chat text and mission names. The cuts look for a marker and step past it by a set distance, so
 * markers and offsets have to match the console's layouts. The string views returned point into
 * the caller's text or into literals, and the caller's text has to outlive them. A cut that does
 * not find its marker comes out empty.
 */
#include "matchlog/event_text.h"

#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lookup/text_search.h"

namespace matchlog {
namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::string_view kConnectMarker = "CADD: ";
constexpr std::string_view kDropMarker = "CDROP: ";
constexpr std::string_view kAddressMarker = "IP:";

// Characters from the 0-based position `from` up to the first `end`; empty when the end
// marker is missing or comes first.
std::string_view cutBetween(std::string_view text, std::size_t from, std::size_t end) {
  // An end at or before the start would make the subtraction wrap to a huge length.
  if (end == npos || end <= from) return {};
  return text.substr(from, end - from);
}

}  // namespace

std::string_view textAfterMarker(std::string_view text, std::string_view marker,
                                 std::size_t offset) {
  const std::size_t at = text.find(marker);
  // substr throws when its start lies past the end; a start exactly at the end is allowed and
  // gives an empty view.
  if (at == npos || at + offset + 1 > text.size()) return {};
  return text.substr(at + offset + 1);
}

// In ") killed by Bob" the "d" of "killed" stands at index 7, one past the offset 6, so the result
// is "d by Bob".
std::string_view killerText(std::string_view text) {
  return textAfterMarker(text, ") killed by ", 6);
}

std::string_view teamKillerText(std::string_view text) {
  return textAfterMarker(text, "teamkilled by ", 8);
}

// The same "d" stands at index 6 of this marker, hence the offset 5.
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
  client.ClientId = cutBetween(text, kConnectMarker.size(), text.find(" IP:"));
  if (text.find(kConnectMarker) != npos) {
    if (const std::size_t ip = text.find(kAddressMarker); ip != npos) {
      const std::string_view rest = text.substr(ip + kAddressMarker.size());
      client.IP = rest.substr(0, rest.find(':'));
    }
  }
  return client;
}

PlayerRecord dropReference(std::string_view text) {
  PlayerRecord client;
  client.Name = kDisconnect;
  std::size_t end = text.find(" IP:");
  // " IP:" does not occur inside " IPX:", because the X parts the P from the colon, so a second
  // search is needed. With neither marker the end stays npos and the id is empty.
  if (end == npos) end = text.find(" IPX:");
  client.ClientId = cutBetween(text, kDropMarker.size(), end);  // "CDROP: " at the line's start
  return client;
}

}  // namespace matchlog

namespace matchlog {

std::string_view weaponWord(std::string_view text) {
  constexpr std::string_view kUsing = " using ";
  // The 1 points at the marker's "u". The word runs to the end of the line, and weaponPhrase
  // compares it whole.
  const std::size_t at = lookup::findAnchored(text, kUsing, 1);
  return at == std::string_view::npos ? std::string_view{} : text.substr(at + kUsing.size());
}

std::string_view weaponPhrase(std::string_view word) {
  struct Phrase {
    std::string_view word;
    std::string_view phrase;
  };
  static constexpr Phrase kPhrases[] = {
      {"missile", "a Homo Missile"},   {"disc", "a spinfusor"},    {"laser", "his laser"},
      {"shocklance", "a shocklance"},  {"chaingun", "a chaingun"}, {"blaster", "a blaster"},
      {"plasma", "a plasma gun"},      {"grenade", "his grenade"}, {"mortar", "a mortar"},
      {"vehicle", "his front bumper"}, {"mine", "his mine"},
  };
  for (const Phrase& p : kPhrases) {
    if (p.word == word) return p.phrase;
  }
  // A word outside the table passes through unchanged, so its weapon is still announced under the
  // console's name.
  return word;
}

std::string_view suicideMeans(std::string_view text) {
  using lookup::containsAnchored;
  // The means stands between the marker's "(" and the line's last character. The searches
  // look for the markers' "f", "u" and "(", which are rarer in a line than their spaces.
  auto between = [&](std::string_view marker) {
    const std::size_t at = lookup::findAnchored(text, marker, marker.size() - 1);
    if (at == std::string_view::npos) return std::string_view();
    std::string_view rest = text.substr(at + marker.size());
    // From " killed self (mortar)" the rest is "mortar)", which loses its closing parenthesis
    // here.
    if (!rest.empty()) rest.remove_suffix(1);
    return rest;
  };
  if (containsAnchored(text, " killed self ", 11)) return between("self (");
  if (containsAnchored(text, " committed suicide ", 12)) return between("cide (");
  if (containsAnchored(text, " selfkilled ", 4)) return "turret";
  return {};
}

std::string_view chatText(std::string_view text, std::string_view pattern) {
  if (pattern.find("_canned_") != std::string_view::npos) {
    const std::size_t sound = text.rfind('~');
    // A canned line without a "~" leaves nothing to search, so its chat text is empty.
    text = sound == std::string_view::npos ? std::string_view{} : text.substr(0, sound);
  }
  // Every chat pattern holds a colon, which is rarer in a line than the space it starts with.
  const std::size_t colon = pattern.find(':');
  const std::size_t at = colon == std::string_view::npos
                             ? text.find(pattern)
                             : lookup::findAnchored(text, pattern, colon);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + pattern.size());
}

std::string_view textAfterColon(std::string_view text) {
  constexpr std::string_view kColon = ": ";
  const std::size_t at = text.find(kColon);
  return at == std::string_view::npos ? std::string_view{} : text.substr(at + kColon.size());
}

FilledMessage fillMessage(std::string_view message, std::string_view value) {
  constexpr std::string_view kBlank = "%s";
  const std::size_t at = message.find(kBlank);
  // Without a blank the whole message becomes the first part and the value goes unused.
  if (at == std::string_view::npos) return {message, {}, {}};
  return {message.substr(0, at), value, message.substr(at + kBlank.size())};
}

// The longest value, "-2147483648", takes 11 of the 12 characters, so to_chars cannot run out of
// room. No terminating zero is written; size_ alone marks the end.
NumberText::NumberText(std::int32_t value)
    : size_(static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr -
                                     digits_)) {}

bool containsIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
  // This also keeps the subtraction for the last start from wrapping below zero.
  if (lowerNeedle.size() > text.size()) return false;
  if (lowerNeedle.empty()) return true;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const auto matchesAt = [&](std::size_t start) {
    for (std::size_t i = 0; i < lowerNeedle.size(); ++i) {
      if (lower(text[start + i]) != lowerNeedle[i]) return false;
    }
    return true;
  };
  const std::size_t last = text.size() - lowerNeedle.size();  // the last possible start
  std::size_t start = 0;
#if defined(__SSE2__)
  // A letter and its capital differ only in the bit 0x20: with that bit set in 16 bytes at a
  // time, a compare finds where the needle's first letter stands in either case.
  const char first = lowerNeedle[0];
  // Setting the bit maps only letters onto lower-case letters. A needle that starts with another
  // character is left to the plain loop below.
  if (first >= 'a' && first <= 'z') {
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i wanted = _mm_set1_epi8(first);
    for (; start + 16 <= text.size(); start += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start));
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, caseBit), wanted)));
      // Each round clears the lowest set bit, so candidates come in rising order and the first one
      // past the last possible start ends the search.
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(mask));
        if (at > last) return false;
        if (matchesAt(at)) return true;
      }
    }
  }
#endif
  // The starts that no full block covered are tried one by one: in a text of 40 bytes the blocks
  // cover 0 to 31 and this loop begins at 32.
  for (; start <= last; ++start) {
    if (matchesAt(start)) return true;
  }
  return false;
}

}  // namespace matchlog
