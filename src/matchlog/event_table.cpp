#include "matchlog/event_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace matchlog {

using K = EventKind;

// clang-format off
const std::array<EventRow, kEventRowCount> kEventRows = {{
    {" say: ", "says", K::Chatter},
    {" say_team: ", "says to his team", K::TeamChatter},
    {" say_canned_all: ", "speaks", K::Chatter},
    {" say_canned_team: ", "speaks to his team", K::TeamChatter},
    {" observer mode", "changed to observer mode", K::Death},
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
    {" killed by a vehicle controlled by ", "", K::Kill},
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
    {") dropped", "disconnected", K::Death},
    {" selfkilled with turret", "suicide", K::Death},
    {") killed self ", "suicide", K::Death},
    {" committed suicide (CTRL-K)", "suicide", K::Death},
    {" joined team 1", "\x03" "0,02%s", K::TeamJoin},
    {" joined team 2", "\x03" "0,04%s", K::TeamJoin},
    {") switched to team 1", "changed to \x02\x03" "0,02%s\x02\x03", K::Death},
    {") switched to team 2", "changed to \x02\x03" "0,04%s\x02\x03", K::Death},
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

// Every pattern holds a space, so every occurrence of a pattern covers a space of the line at
// the offset of the pattern's first space. The matcher walks a trie of the pattern tails (from
// the first space on) at each space of the line and checks the few bytes in front of it; a
// line is read about once instead of once per row.
class EventMatcher {
 public:
  EventMatcher() {
    classOf_.fill(0);
    for (const EventRow& row : kEventRows) {
      for (unsigned char c : row.pattern) {
        if (classOf_[c] == 0) classOf_[c] = static_cast<std::uint8_t>(++classCount_);
      }
    }
    ++classCount_;  // class 0 stands for every byte that no pattern holds
    nodes_.emplace_back();
    next_.assign(classCount_, 0);
    for (int row = 0; row < kEventRowCount; ++row) insert(row, kEventRows[row].pattern);
    computeMinRows(0);
  }

  int find(std::string_view text) const {
    int best = kNone;
    const char* data = text.data();
    const std::size_t size = text.size();
    for (std::size_t space = 0; space < size && best > 0; ++space) {
      const void* found = std::memchr(data + space, ' ', size - space);
      if (!found) break;
      space = static_cast<const char*>(found) - data;
      int node = 0;
      std::size_t at = space + 1;
      for (;;) {
        const Node& current = nodes_[node];
        if (current.minRow >= best) break;
        for (const Tail& tail : current.tails) {
          if (tail.row >= best) break;
          if (space >= tail.head.size() &&
              std::memcmp(data + space - tail.head.size(), tail.head.data(), tail.head.size()) ==
                  0) {
            best = tail.row;
            break;
          }
        }
        if (at >= size) break;
        node = next_[node * classCount_ + classOf_[static_cast<unsigned char>(data[at++])]];
        if (node == 0) break;
      }
    }
    return best == kNone ? -1 : best;
  }

 private:
  static constexpr int kNone = kEventRowCount;

  struct Tail {
    int row;
    std::string_view head;  // the pattern's bytes before its first space
  };
  struct Node {
    std::vector<Tail> tails;  // patterns that end here, by row
    int minRow = kNone;       // the lowest row ending here or below
  };

  void insert(int row, std::string_view pattern) {
    const std::size_t firstSpace = pattern.find(' ');
    int node = 0;
    for (unsigned char c : pattern.substr(firstSpace + 1)) {
      std::uint16_t& child = next_[node * classCount_ + classOf_[c]];
      if (child == 0) {
        child = static_cast<std::uint16_t>(nodes_.size());
        nodes_.emplace_back();
        next_.resize(nodes_.size() * classCount_, 0);
      }
      node = next_[node * classCount_ + classOf_[c]];
    }
    nodes_[node].tails.push_back({row, pattern.substr(0, firstSpace)});
  }

  int computeMinRows(int node) {
    int lowest = nodes_[node].tails.empty() ? kNone : nodes_[node].tails.front().row;
    for (int c = 0; c < classCount_; ++c) {
      if (const int child = next_[node * classCount_ + c]) {
        lowest = std::min(lowest, computeMinRows(child));
      }
    }
    nodes_[node].minRow = lowest;
    return lowest;
  }

  std::array<std::uint8_t, 256> classOf_;
  int classCount_ = 0;
  std::vector<Node> nodes_;
  std::vector<std::uint16_t> next_;  // node * classCount_ + class -> child, 0 for none
};

}  // namespace

int findEventRow(std::string_view text) {
  static const EventMatcher matcher;
  return matcher.find(text);
}

}  // namespace matchlog
