#include "matchlog/event_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lookup/short_hash.h"
#include "lookup/text_search.h"

namespace matchlog {

using K = EventKind;
using R = EventRole;

// clang-format off
const std::array<EventRow, kEventRowCount> kEventRows = {{
    {" say: ", "says", K::Chatter},
    {" say_team: ", "says to his team", K::TeamChatter},
    {" say_canned_all: ", "speaks", K::Chatter},
    {" say_canned_team: ", "speaks to his team", K::TeamChatter},
    {" observer mode", "changed to observer mode", K::Death, R::ToObservers},
    {" killed by  (pl /cl 0) using default", "", K::Nothing},
    {" dropped flag", "", K::Nothing},
    {" took flag", "", K::Nothing},
    {" killed by a turret controlled by", "", K::Nothing},
    {" killed by  (pl /cl ) using shrike blaster", "was killed by a shrike blaster", K::EnvKill},
    {" turret-deployed-killed by ", "with his deployed turret", K::TurretKill},
    {" turret-killed by ", "with a self-controlled turret", K::TurretKill},
    {" killed by turret (automated)", "was killed by a turret", K::Nothing},
    {" killed by turret", "was killed by a turret", K::EnvKill},
    {" killed by lava", "took a lava bath", K::EnvKill},
    {" killed by lightning", "was killed by lightning. Lucky boy :>", K::EnvKill},
    {" killed by out-of-bounds damage", "was killed because he stayed out of bounds", K::EnvKill},
    {" killed by a vehicle (unmanned)", "was killed by an unmanned vehicle", K::EnvKill},
    {" killed by a nearby explosion.", "didn't survive the nearby explosion", K::EnvKill},
    {" killed by vehicle spawn", "was n00b-killed for blocking the vehicle spawn", K::EnvKill},
    {" auto-turret-killed", "was killed by a teammate's turret", K::EnvKill},
    {" killed by a vehicle controlled by ", "", K::Kill, R::VehicleKill},
    {" teamkilled by ", " killed his teammate ", K::TeamKill},
    {" turret-teamkilled by ", " turret-killed his teammate ", K::TeamKill},
    {" destroyed an enemy generator", "gendestroy", K::Generator},
    {" repaired a generator", "genrepair", K::Generator},
    {" defends a generator", "gendefend", K::Generator},
    {") killed by ", "", K::Kill},
    {"CADD: ", "is connecting to the server", K::GameEntered},
    {"CDROP: ", "", K::CDrop},
    {"START MATCH", "", K::MatchStart},
    {"LOG: game over", "", K::MatchEnd},
    {"LOADING MISSION: ", "", K::SpawnMap},
    {") took team 1 flag", "\x02\x03" "0,02%s's flag\x02\x03", K::BlueTaken},
    {") took team 2 flag", "\x02\x03" "0,04%s's flag\x02\x03", K::RedTaken},
    {") dropped team 1 flag", "\x02\x03" "0,02%s's flag\x02\x03", K::BlueDropped},
    {") dropped team 2 flag", "\x02\x03" "0,04%s's flag\x02\x03", K::RedDropped},
    {" killed the enemy flag carrier", "", K::CarrierKill},
    {" defends flag", "", K::FlagDefend},
    {" for protecting the flag carrier", "", K::EscortAssist},
    {" touched the enemy flag", "", K::FlagTouch},
    {" capped team 1 flag", "captured \x02\x03" "0,04%s's flag\x02\x03", K::RedFlagCaptured},
    {" capped team 2 flag", "captured \x02\x03" "0,02%s's flag\x02\x03", K::BlueFlagCaptured},
    {" returned team 1 flag", "returned \x02\x03" "0,02%s's flag\x02\x03", K::FlagReturned},
    {" returned team 2 flag", "returned \x02\x03" "0,04%s's flag\x02\x03", K::FlagReturned},
    {" team 1 flag returned (timeout)", "\x02\x03" "0,02%s's flag\x02\x03 was returned", K::FlagReturned},
    {" team 2 flag returned (timeout)", "\x02\x03" "0,04%s's flag\x02\x03 was returned", K::FlagReturned},
    {") dropped", "disconnected", K::Death, R::Disconnect},
    {" selfkilled with turret", "suicide", K::Death},
    {") killed self ", "suicide", K::Death},
    {" committed suicide (CTRL-K)", "suicide", K::Death},
    {" joined team 1", "\x03" "0,02%s", K::TeamJoin, R::ToTeam, 1},
    {" joined team 2", "\x03" "0,04%s", K::TeamJoin, R::ToTeam, 2},
    {") switched to team 1", "changed to \x02\x03" "0,02%s\x02\x03", K::Death, R::ToTeam, 1},
    {") switched to team 2", "changed to \x02\x03" "0,04%s\x02\x03", K::Death, R::ToTeam, 2},
}};
// clang-format on

std::string_view kindName(EventKind kind) {
  switch (kind) {
    case K::Chatter: return "chatter";
    case K::TeamChatter: return "teamchatter";
    case K::Death: return "death";
    case K::Nothing: return "nothing";
    case K::EnvKill: return "env_kill";
    case K::TurretKill: return "turretkill";
    case K::Kill: return "kill";
    case K::TeamKill: return "teamkill";
    case K::Generator: return "generator";
    case K::GameEntered: return "gameentered";
    case K::CDrop: return "cdrop";
    case K::MatchStart: return "matchstart";
    case K::MatchEnd: return "matchend";
    case K::SpawnMap: return "spawnmap";
    case K::BlueTaken: return "bluetaken";
    case K::RedTaken: return "redtaken";
    case K::BlueDropped: return "bluedropped";
    case K::RedDropped: return "reddropped";
    case K::CarrierKill: return "carrierkill";
    case K::FlagDefend: return "flagdefend";
    case K::EscortAssist: return "escortassist";
    case K::FlagTouch: return "flagtouch";
    case K::RedFlagCaptured: return "redflagcaptured";
    case K::BlueFlagCaptured: return "blueflagcaptured";
    case K::FlagReturned: return "flagreturned";
    case K::TeamJoin: return "teamjoin";
  }
  return {};
}

namespace {

using lookup::load32;
using lookup::load64;

// Every pattern holds a space, and all but two have at least four bytes after one of their
// spaces. So every occurrence of such a pattern puts a space in the line followed by four
// "key" bytes of the pattern. The matcher visits the spaces of a line (found 16 bytes at a
// time), looks the four bytes after each up in a perfect hash of the keys, and checks only the
// few patterns of that key, in row order. Of a pattern's spaces, its key follows the one whose
// four bytes the fewest patterns hold: " killed by lava" is found at "lava", not among all
// the patterns that hold "kill". Every key starts with a lower-case letter or "M", so a
// space followed by anything else (most spaces in names and player references) need not be
// visited; a table with other keys would be searched at every space. The two patterns that end
// at their first space ("CADD: ", "CDROP: ") are looked for at the colons of the line, for
// both at once, when no earlier row has matched.
bool mayStartKey(char c) {
  return (c >= 'a' && c <= 'z') || c == 'M';
}

constexpr std::size_t kKeyBytes = 4;

// The positions of the pattern's spaces that its key can follow: those with a whole key after
// them, of which those that mayStartKey admits when there are any.
std::vector<std::size_t> keySpaces(std::string_view pattern) {
  std::vector<std::size_t> spaces;
  std::vector<std::size_t> admitted;
  for (std::size_t at = pattern.find(' '); at != std::string_view::npos;
       at = pattern.find(' ', at + 1)) {
    if (pattern.size() - at <= kKeyBytes) break;
    spaces.push_back(at);
    if (mayStartKey(pattern[at + 1])) admitted.push_back(at);
  }
  return admitted.empty() ? spaces : admitted;
}

class EventMatcher {
 public:
  EventMatcher() {
    // How many patterns hold each key that one of their spaces can be followed by.
    std::vector<std::pair<std::uint32_t, int>> holders;
    const auto holderCount = [&](std::uint32_t key) -> int& {
      auto at = std::find_if(holders.begin(), holders.end(),
                             [key](const auto& holder) { return holder.first == key; });
      if (at == holders.end()) at = holders.insert(at, {key, 0});
      return at->second;
    };
    for (const EventRow& row : kEventRows) {
      std::vector<std::uint32_t> keys;
      for (std::size_t space : keySpaces(row.pattern)) {
        keys.push_back(load32(row.pattern.data() + space + 1));
      }
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      for (std::uint32_t key : keys) ++holderCount(key);
    }

    std::vector<std::uint32_t> keys;
    for (int row = 0; row < kEventRowCount; ++row) {
      const std::string_view pattern = kEventRows[row].pattern;
      const std::vector<std::size_t> spaces = keySpaces(pattern);
      if (spaces.empty()) {
        // Anchored on the colon where there is one: a line seldom holds more than "LOG:".
        const std::size_t colon = pattern.find(':');
        const std::size_t anchor = colon == std::string_view::npos ? 0 : colon;
        lateColons_ = lateColons_ && colon != std::string_view::npos;
        lateAnchorMin_ = late_.empty() ? anchor : std::min(lateAnchorMin_, anchor);
        late_.push_back({row, pattern, anchor});
        continue;
      }
      // The first of the spaces whose key the fewest patterns hold.
      std::size_t space = spaces.front();
      for (std::size_t at : spaces) {
        if (holderCount(load32(pattern.data() + at + 1)) <
            holderCount(load32(pattern.data() + space + 1))) {
          space = at;
        }
      }
      const std::uint32_t key = load32(pattern.data() + space + 1);
      filtered_ = filtered_ && mayStartKey(pattern[space + 1]);
      std::size_t bucket = std::find(keys.begin(), keys.end(), key) - keys.begin();
      if (bucket == keys.size()) {
        keys.push_back(key);
        buckets_.emplace_back();
      }
      buckets_[bucket].push_back(candidate(row, pattern, space));
    }
    // Multipliers are tried until every key has a slot of its own.
    for (multiplier_ = 0x9E3779B1u;; multiplier_ += 2) {
      slots_.fill(Slot{});
      bool distinct = true;
      for (std::size_t bucket = 0; bucket < keys.size() && distinct; ++bucket) {
        Slot& slot = slots_[slotOf(keys[bucket])];
        distinct = slot.bucket < 0;
        slot = {keys[bucket], static_cast<std::int16_t>(bucket)};
      }
      if (distinct) break;
    }
  }

  int find(std::string_view text) const {
    int best = kNone;
    if (text.size() >= kTailMin) {
      const char* data = text.data();
      const std::size_t lastStart = text.size() - kTailMin;  // the last space a key fits after
      std::size_t i = 0;
#if defined(__SSE2__)
      const __m128i spaces = _mm_set1_epi8(' ');
      // Shifted by this, the lower-case letters are the 26 least signed bytes, -128 to -103.
      const __m128i lowerShift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
      const __m128i pastLower = _mm_set1_epi8(static_cast<char>(-128 + 26));
      const __m128i capitalM = _mm_set1_epi8('M');
      const __m128i anyByte = _mm_set1_epi8(static_cast<char>(0xFF));
      // Bit k: the space at `at + k` may stand in front of a key.
      const auto candidates = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
        const __m128i keyStart =
            filtered_ ? _mm_or_si128(_mm_cmplt_epi8(_mm_add_epi8(next, lowerShift), pastLower),
                                     _mm_cmpeq_epi8(next, capitalM))
                      : anyByte;
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(block, spaces), keyStart)));
      };
      const auto visitAll = [&](std::size_t at, unsigned mask) {
        for (; mask != 0; mask &= mask - 1) {
          visit(text, at + static_cast<std::size_t>(__builtin_ctz(mask)), best);
          if (best == 0) return true;  // row 0 cannot be beaten
        }
        return false;
      };
      for (; i + 16 <= lastStart + 1; i += 16) {
        if (visitAll(i, candidates(i))) return 0;
      }
      // The rest in one block that ends at the last start, without the starts already seen.
      if (i > 0 && i <= lastStart) {
        const std::size_t at = lastStart + 1 - 16;
        if (visitAll(at, candidates(at) & ~((1u << (i - at)) - 1))) return 0;
        i = lastStart + 1;
      }
#endif
      for (; i <= lastStart; ++i) {
        if (data[i] == ' ' && (!filtered_ || mayStartKey(data[i + 1]))) visit(text, i, best);
      }
    }
    if (!late_.empty() && late_.front().row < best) best = findLate(text, best);
    return best == kNone ? -1 : best;
  }

 private:
  static constexpr int kNone = kEventRowCount;
  static constexpr std::size_t kTailMin = 1 + kKeyBytes;  // the space and the key

  struct Candidate {
    int row;
    std::string_view pattern;
    std::size_t head;  // bytes in front of the space that the pattern's key follows
    // The eight bytes after the key (fewer, masked, for a short pattern): a cheap first test.
    std::uint64_t next;
    std::uint64_t nextMask;
  };
  struct Slot {
    std::uint32_t key = 0;
    std::int16_t bucket = -1;
  };
  struct Late {
    int row;
    std::string_view pattern;
    std::size_t anchor;  // the byte of the pattern that the search looks for first
  };

  static Candidate candidate(int row, std::string_view pattern, std::size_t space) {
    Candidate c{row, pattern, space, 0, 0};
    const std::string_view after = pattern.substr(space + kTailMin);
    const std::size_t n = std::min<std::size_t>(8, after.size());
    std::memcpy(&c.next, after.data(), n);
    c.nextMask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    return c;
  }

  std::size_t slotOf(std::uint32_t key) const {
    return (key * multiplier_) >> 24;
  }

  // The first row below best among the patterns without a key. When they all hold a colon,
  // they are looked for at each colon of the line, in one pass for all of them.
  int findLate(std::string_view text, int best) const {
    if (!lateColons_) {
      for (const Late& late : late_) {
        if (late.row >= best) break;
        if (lookup::containsAnchored(text, late.pattern, late.anchor)) return late.row;
      }
      return best;
    }
    const char* data = text.data();
    // A colon in front of the least anchor (as the one of "LOG:") can be no pattern's.
    for (std::size_t from = lateAnchorMin_; from < text.size();) {
      const void* hit = std::memchr(data + from, ':', text.size() - from);
      if (!hit) break;
      const std::size_t colon = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      for (const Late& late : late_) {
        if (late.row >= best) break;
        if (colon >= late.anchor && colon - late.anchor + late.pattern.size() <= text.size() &&
            std::memcmp(data + colon - late.anchor, late.pattern.data(), late.pattern.size()) ==
                0) {
          best = late.row;
          break;
        }
      }
      if (best <= late_.front().row) break;
      from = colon + 1;
    }
    return best;
  }

  // Lowers best to the first row, below it, whose pattern has its key after `space`.
  void visit(std::string_view text, std::size_t space, int& best) const {
    const char* data = text.data();
    const std::uint32_t key = load32(data + space + 1);
    const Slot& slot = slots_[slotOf(key)];
    if (slot.key != key || slot.bucket < 0) return;
    // The eight bytes after the key, read once for all candidates when the line holds them.
    const bool hasNext = space + kTailMin + 8 <= text.size();
    const std::uint64_t next = hasNext ? load64(data + space + kTailMin) : 0;
    for (const Candidate& c : buckets_[slot.bucket]) {
      if (c.row >= best) return;
      if (hasNext && ((next ^ c.next) & c.nextMask) != 0) continue;
      if (space < c.head || space - c.head + c.pattern.size() > text.size()) continue;
      if (std::memcmp(data + space - c.head, c.pattern.data(), c.pattern.size()) != 0) continue;
      best = c.row;
      return;
    }
  }

  std::vector<std::vector<Candidate>> buckets_;  // by key, each in row order
  std::array<Slot, 256> slots_;
  std::uint32_t multiplier_ = 0;
  std::vector<Late> late_;
  bool lateColons_ = true;         // every pattern in late_ is anchored on a colon
  std::size_t lateAnchorMin_ = 0;  // the least anchor among them
  bool filtered_ = true;           // every key starts with a byte that mayStartKey admits
};

}  // namespace

int findEventRow(std::string_view text) {
  static const EventMatcher matcher;
  return matcher.find(text);
}

}  // namespace matchlog
