/*
 * Keeps the players in a vector whose slot 0 is a placeholder, with a hash index from client id to
 * slot, and cuts player references out of console lines. A reference passes through position(),
 * which finds, renames or adds an entry and answers 0 for nobody. Additions, drops and sorts
 * change slots, so the index is brought up to date with them and the observer is told by slot
 * number. A slot number is therefore good only until the next drop, sort or full reset.
 */
#include "matchlog/player_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "lookup/short_hash.h"
#include "lookup/text_search.h"

namespace matchlog {
namespace {

using Limits = std::numeric_limits<std::int32_t>;

// Callers add up in 64 bits and clamp here, so 2147483647 + 1 stays 2147483647 instead of
// wrapping.
std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

std::uint64_t hashOf(std::string_view clientId) {
  return lookup::shortHash(clientId);
}

// A reference of only a name and a client id.
PlayerRecord recordOf(std::string_view name, std::string_view clientId) {
  PlayerRecord ref;
  ref.Name = name;
  ref.ClientId = clientId;
  return ref;
}

}  // namespace

bool isLookupOnlyName(std::string_view name) {
  return name == kDisconnect || name == kStats || name == kSuch;
}

std::int32_t DaddlerType::total() const {
  return saturate(std::int64_t{Offense} + Defense);
}

void DaddlerType::clearCounters() {
  Kills = Deaths = TeamKillCount = Suicides = EscortAssists = GenDestroys = Captures = 0;
  GenDefends = CarrierKills = TurretKills = FlagReturns = FlagDefends = GenRepairs = 0;
  Defense = Offense = 0;
}

void increment(std::int32_t& counter) {
  if (counter < Limits::max()) ++counter;
}

std::string_view TeamColor(std::string_view team) {
  if (team.size() != 1) return {};
  if (team[0] == kBlueTeam[0]) return kBlueColor;
  if (team[0] == kRedTeam[0]) return kRedColor;
  return {};
}

// For "12345Bob (pl 3/cl 14)" the marker's parenthesis is at 9, so the name is the 3 characters
// from 5, "Bob"; "/cl " is found at 14, so the id starts at 18 and ends before ")", giving "14".
// The results are views and live no longer than text.
PlayerMention cutPlayerMention(std::string_view text) {
  constexpr std::size_t npos = std::string_view::npos;
  constexpr std::string_view kPlayerMarker = "(pl ";
  constexpr std::string_view kClientMarker = "(cl ";
  constexpr std::string_view kSpacedClientMarker = " (cl ";
  constexpr std::string_view kClientAfterPlayer = "/cl ";  // "(pl 3/cl 14)"
  // One pass over the parentheses finds the markers: the first "(pl " and whether any stands
  // after a space, else the first "(cl " and the first " (cl ".
  std::size_t firstPl = npos;
  std::size_t firstCl = npos;
  std::size_t spacedCl = npos;
  bool spacedPl = false;
  for (std::size_t at = 0; !spacedPl && at < text.size();) {
    const void* open = std::memchr(text.data() + at, '(', text.size() - at);
    if (!open) break;
    at = static_cast<const char*>(open) - text.data();
    const std::string_view marker = text.substr(at, kPlayerMarker.size());
    const bool afterSpace = at > 0 && text[at - 1] == ' ';
    if (marker == kPlayerMarker) {
      if (firstPl == npos) firstPl = at;
      spacedPl = afterSpace;
    } else if (marker == kClientMarker) {
      if (firstCl == npos) firstCl = at;
      if (spacedCl == npos && afterSpace) spacedCl = at - 1;
    }
    // Steps past this parenthesis; otherwise the next search would find it again and never end.
    ++at;
  }

  // The name runs from the sixth character to just before the space in front of the marker.
  constexpr std::size_t kNameStart = 5;
  const std::size_t nameEnd = spacedPl ? firstPl : firstCl;
  std::string_view name;
  // The bound leaves at least one character for the name and keeps the unsigned subtraction from
  // wrapping: a marker at 7 gives a name of one character, one at 6 gives none.
  if (nameEnd != npos && nameEnd > kNameStart + 1) {
    name = text.substr(kNameStart, nameEnd - kNameStart - 1);
  }
  // The client id follows the marker's end, up to ")"; a missing marker leaves no id.
  std::size_t idStart = npos;
  if (spacedPl) {
    if (const std::size_t slash = lookup::findAnchored(text, kClientAfterPlayer, 0);
        slash != npos) {
      idStart = slash + kClientAfterPlayer.size();
    }
  } else if (spacedCl != npos) {
    idStart = spacedCl + kSpacedClientMarker.size();
  }

  // position() answers 0 for this placeholder, so a line without a usable name neither finds nor
  // adds a player.
  if (name.empty()) return {kZombiePlayer, {}};
  if (idStart == npos) return {name, {}};
  // Without a closing parenthesis, the id is the whole rest of the text.
  const std::string_view rest = text.substr(idStart);
  return {name, rest.substr(0, rest.find(')'))};
}

PlayerRecord cutPlayerReference(std::string_view text) {
  const PlayerMention mention = cutPlayerMention(text);
  return recordOf(mention.Name, mention.ClientId);
}

PlayerTable::PlayerTable(ServerPicture& server) : server_(server), entries_(1) {
  entries_[0].Name = kZombiePlayer;
  // The table never grows past this size, so adding a player does not move the entries and
  // references to them stay valid.
  entries_.reserve(kMaxEntries);
}

int PlayerTable::findClient(std::string_view clientId) const {
  // Client ids are unique in the table.
  const int index = clientIndex_.only(
      hashOf(clientId), [&](int held) { return entries_[held].ClientId == clientId; });
  return index > 0 ? index : 0;
}

void PlayerTable::reindexClients() {
  clientIndex_.clear();
  for (int index = 1; index <= DaddlerCount(); ++index) {
    clientIndex_.insert(hashOf(entries_[index].ClientId), index);
  }
}

int PlayerTable::DaddlerPosition(const PlayerRecord& ref, bool add) {
  return position({ref.Name, ref.ClientId}, add, &ref);
}

// The client id alone decides which entry is meant; the name can only replace a placeholder in it.
// The result is a live slot, or 0.
int PlayerTable::position(PlayerMention ref, bool add, const PlayerRecord* record) {
  if (ref.Name.empty() || ref.Name == kZombiePlayer) return 0;
  if (const int index = findClient(ref.ClientId); index > 0) {
    DaddlerType& found = entries_[index];
    const bool renamed = (found.Name == kUnassigned && ref.Name != kUnassigned) ||
                         (found.Name == kUnknown && ref.Name != kUnknown) ||
                         (found.Name == kApostrophe && ref.Name != kUnknown);
    if (renamed && !isLookupOnlyName(ref.Name)) {
      found.Name = ref.Name;
      EntryChanged(index);
    }
    return index;
  }
  // While the player list is being read, even a plain lookup adds an unknown client.
  if (!add && !QueryingPlayers()) return 0;
  // Nobody may be credited for a reference that names no client.
  if (ref.ClientId.empty()) return 0;
  // AddDaddler() reports no failure, so the count shows whether it added: in a full table it stays
  // the same and the answer is 0.
  const int before = DaddlerCount();
  if (record) {
    AddDaddler(*record);
  } else {
    AddDaddler(recordOf(ref.Name, ref.ClientId));
  }
  return DaddlerCount() > before ? DaddlerCount() : 0;
}

void PlayerTable::AddDaddler(const PlayerRecord& ref) {
  if (ref.Name.empty() || ref.ClientId.empty() || findClient(ref.ClientId) > 0) return;
  // Slot 0 takes one of the 256 places: with 254 players one more fits, with 255 the newcomer is
  // refused. The notice is given once, until a drop or a full reset rearms it.
  if (DaddlerCount() + 1 >= kMaxEntries) {
    if (!fullNoticeGiven_ && noticeRaised) noticeRaised(kTableFullNotice);
    fullNoticeGiven_ = true;
    return;
  }
  DaddlerType& added = entries_.emplace_back();
  added.Name = ref.Name;
  added.IP = ref.IP;
  added.ClientId = ref.ClientId;
  added.PlayerId = ref.PlayerId;
  added.Status = ref.Status;
  // The new entry is the last, so the count is its slot. It is indexed before the observer hears
  // of it, so a lookup from there succeeds.
  clientIndex_.insert(hashOf(added.ClientId), DaddlerCount());
  if (observer_) observer_->entryAdded(DaddlerCount());
  notifyStatus();
}

void PlayerTable::DropDaddler(const PlayerRecord& ref) {
  dropEntry(DaddlerPosition(ref, false));
}

void PlayerTable::dropEntry(int index) {
  if (index == 0) return;
  // The observer goes first, because it still needs the entry's team and client id and the old
  // slot numbers.
  if (observer_) observer_->entryRemoved(index);
  clientIndex_.erase(hashOf(entries_[index].ClientId), index);
  if (index != DaddlerCount()) {
    // The last entry's id has to be read before the move below empties it. With five entries and
    // slot 2 dropped, entry 5 becomes entry 2.
    clientIndex_.renumber(hashOf(entries_.back().ClientId), DaddlerCount(), index);
    entries_[index] = std::move(entries_.back());
  }
  entries_.pop_back();
  fullNoticeGiven_ = false;
  notifyStatus();
}

NamedPlayer PlayerTable::ParsePlayer(std::string_view text) {
  const PlayerMention mention = cutPlayerMention(text);
  NamedPlayer player;
  // This may rename the entry from the line, so the stored name is read only afterwards.
  player.index = position(mention, false, nullptr);
  player.Name = player.index > 0 ? std::string_view(entries_[player.index].Name) : mention.Name;
  player.ClientId = mention.ClientId;
  return player;
}

ScoreText::ScoreText(std::int32_t total) : text_{'S', ':', '\x02'} {
  // The longest number, -2147483648, takes 11 characters after the 3 in front; the bound keeps one
  // place back for the closing mark.
  char* end = std::to_chars(text_ + 3, text_ + sizeof text_ - 1, total).ptr;
  *end++ = '\x02';
  size_ = static_cast<std::size_t>(end - text_);
}

ScoreText PlayerTable::UpdateScore(int index) {
  DaddlerType& e = entries_[index];
  // Deaths can cancel kills but not go below zero: 3 kills and 8 deaths count 0. With 10 kills, 4
  // deaths, 1 suicide, 2 escort assists, 1 team kill, 2 captures and 1 generator destroyed,
  // offense is 6 - 1 + 2 - 1 + 6 + 2 = 14. The observer is not told here; EntryChanged() does
  // that.
  const std::int64_t offense = std::max<std::int64_t>(std::int64_t{e.Kills} - e.Deaths, 0) -
                               e.Suicides + e.EscortAssists - e.TeamKillCount +
                               3 * std::int64_t{e.Captures} + 2 * std::int64_t{e.GenDestroys};
  const std::int64_t defense = std::int64_t{e.GenDefends} + e.CarrierKills + e.TurretKills +
                               e.FlagReturns + e.FlagDefends + e.GenRepairs;
  e.Offense = saturate(offense);
  e.Defense = saturate(defense);
  return ScoreText(e.total());
}

void PlayerTable::TeamChanged(const PlayerRecord& ref, std::string_view team) {
  moveToTeam(DaddlerPosition(ref, true), ref.Name, team);
}

void PlayerTable::moveToTeam(int index, std::string_view name, std::string_view team) {
  DaddlerType& moved = entries_[index];
  if (moved.Team == team) return notifyStatus();
  // Copied before the team is overwritten, since the observer needs it to find the old row.
  const std::string oldTeam = moved.Team;
  if (moved.Name == kUnassigned && !isLookupOnlyName(name)) moved.Name = name;
  moved.Team = team;
  if (index > 0 && observer_) observer_->entryMovedTeam(index, oldTeam);
  notifyStatus();
}

void PlayerTable::ClearDaddlers(bool clearTexts) {
  for (DaddlerType& e : entries_) {
    if (clearTexts) {
      for (std::string* text : {&e.Name, &e.IP, &e.ClientId, &e.PlayerId, &e.Team, &e.Status}) {
        text->clear();
      }
    }
    e.clearCounters();
  }
  // The ids are now empty, so hashes made from the old ones would no longer match their entries.
  if (clearTexts) reindexClients();
  entries_[0].Name = kZombiePlayer;
}

void PlayerTable::ResetDaddlers(bool full) {
  if (full) {
    ClearDaddlers(true);
    entries_.resize(1);
    reindexClients();
    fullNoticeGiven_ = false;
    server_.MaxPlayers = "0";
    // Told last, when the count is already 0, because the grids size their lists by it.
    if (observer_) observer_->tableReset();
  } else if (DaddlerCount() > 0) {
    ClearDaddlers(false);
    for (int index = 1; index <= DaddlerCount(); ++index) {
      const DaddlerType& e = entries_[index];
      // Bots keep their team, so their rows only need the zeroed counters.
      if (e.Status == kBot) {
        EntryChanged(index);
        continue;
      }
      PlayerRecord ref{e.Name, e.ClientId, e.PlayerId, e.IP, e.Status};
      TeamChanged(ref, kObserverTeam);
    }
  }
  notifyStatus();
}

void PlayerTable::SortDaddlers() {
  // The selection's exchanges are made on the totals and the entry numbers, so that each
  // entry is moved once, to its place, instead of at every exchange.
  const int count = DaddlerCount();
  if (count < 2) return;
  std::vector<std::int32_t>& totals = sortTotals_;
  std::vector<int>& order = sortOrder_;
  totals.resize(count + 1);
  order.resize(count + 1);
  for (int index = 1; index <= count; ++index) {
    totals[index] = entries_[index].total();
    order[index] = index;
  }
  for (int p = 1; p < count; ++p) {
    int best = p;
    for (int candidate = p + 1; candidate <= count; ++candidate) {
      // Only a higher total wins, yet ties can still change places: totals 5, 5, 9 give the order
      // 3, 2, 1, because the first exchange sends entry 1 to the end.
      if (totals[candidate] > totals[best]) best = candidate;
    }
    std::swap(totals[p], totals[best]);
    std::swap(order[p], order[best]);
  }
  // Saved for the observer now, because following the cycles overwrites order.
  previousIndex_.assign(order.begin(), order.end());
  previousIndex_[0] = 0;
  // Entry order[p] belongs at p: each cycle of that permutation is followed once.
  for (int p = 1; p <= count; ++p) {
    if (order[p] == p) continue;
    // With order 3, 1, 2, entry 1 is set aside, 3 moves to 1, 2 moves to 3, and the saved entry
    // lands at 2. Marking each filled place as its own keeps the outer loop from moving it again.
    DaddlerType first = std::move(entries_[p]);
    int to = p;
    while (order[to] != p) {
      const int from = order[to];
      entries_[to] = std::move(entries_[from]);
      order[to] = to;
      to = from;
    }
    entries_[to] = std::move(first);
    order[to] = to;
  }
  // The slots have changed, so lookups must be right again before the observer is told.
  reindexClients();
  if (observer_) observer_->tableSorted(previousIndex_);
}

void PlayerTable::EntryChanged(int index) {
  if (observer_ && index > 0) observer_->entryChanged(index);
}

void PlayerTable::notifyStatus() {
  if (statusChanged) statusChanged();
}

}  // namespace matchlog
