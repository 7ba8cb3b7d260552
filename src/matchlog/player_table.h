// The table of players on the game server with their statistics for the current match.
// Players are found by their console client id. The table tells one observer (the grids, a
// view) of every change to its entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lookup/hashed_rows.h"
#include "matchlog/server_picture.h"

namespace matchlog {

// Placeholder names. The first three (and "'") are replaced by a real name when one is learned;
// the lookup-only names find an entry by client id and never rename it.
inline constexpr std::string_view kZombiePlayer = "{ Zombie Player }";
inline constexpr std::string_view kUnassigned = "{ unassigned }";
inline constexpr std::string_view kUnknown = "{ unknown }";
inline constexpr std::string_view kDisconnect = "{ Disconnect }";
inline constexpr std::string_view kStats = "[ stats ]";
inline constexpr std::string_view kSuch = "such";
inline constexpr std::string_view kApostrophe = "'";

inline constexpr std::string_view kObserverTeam = "0";
inline constexpr std::string_view kBlueTeam = "1";
inline constexpr std::string_view kRedTeam = "2";
inline constexpr std::string_view kBot = "Bot";

// IRC colour prefixes: the colour code (octal 003), white on blue and white on red.
inline constexpr std::string_view kBlueColor = "\0030,02";
inline constexpr std::string_view kRedColor = "\0030,04";

bool isLookupOnlyName(std::string_view name);
// The names an entry holds until its player's own is learned: they name nobody.
inline constexpr std::array<std::string_view, 4> kPlaceholderNames = {kZombiePlayer, kUnassigned,
                                                                      kUnknown, kApostrophe};

// One player table entry.
struct DaddlerType {
  std::string Name;
  std::string IP;
  std::string ClientId;
  std::string PlayerId;
  std::string Team;  // "1", "2", "0" observer, empty while not known
  std::string Status;
  std::int32_t Kills = 0;
  std::int32_t Deaths = 0;
  std::int32_t TeamKillCount = 0;
  std::int32_t Suicides = 0;
  std::int32_t EscortAssists = 0;
  std::int32_t GenDestroys = 0;
  std::int32_t Captures = 0;
  std::int32_t GenDefends = 0;
  std::int32_t CarrierKills = 0;
  std::int32_t TurretKills = 0;
  std::int32_t FlagReturns = 0;
  std::int32_t FlagDefends = 0;
  std::int32_t GenRepairs = 0;
  std::int32_t Defense = 0;
  std::int32_t Offense = 0;

  std::int32_t total() const;
  void clearCounters();
};

// A player reference as cut from a line or reply.
struct PlayerRecord {
  std::string Name;
  std::string ClientId;
  std::string PlayerId;
  std::string IP;
  std::string Status;
};

// A player a line names: the record as the table gives it (the stored name, or the line's for
// a player the table does not hold) and the entry, 0 for none. The texts are copies, so they
// stay what the line meant whatever the table does next.
struct NamedPlayer : PlayerRecord {
  int index = 0;
};

// A player's score as the announcements show it, "S:\x02" total "\x02", made without the heap.
class ScoreText {
 public:
  explicit ScoreText(std::int32_t total);
  operator std::string_view() const { return {text_, size_}; }
  friend bool operator==(const ScoreText& score, std::string_view text) {
    return std::string_view(score) == text;
  }

 private:
  char text_[16];  // the marks and up to eleven characters of the number
  std::size_t size_;
};

// Counters saturate at the 32-bit limits instead of overflowing.
void increment(std::int32_t& counter);

// The team's IRC colour prefix: white on blue for "1", white on red for "2", else empty.
std::string_view TeamColor(std::string_view team);

// Cuts "Name (pl N/cl M)" or "Name (cl M)" out of a line whose name starts at its sixth
// character. Pure: the table's stored name is applied by PlayerTable::ParsePlayer.
PlayerRecord cutPlayerReference(std::string_view text);
// The same name and client id as views into text.
struct PlayerMention {
  std::string_view Name;
  std::string_view ClientId;
};
PlayerMention cutPlayerMention(std::string_view text);

// What the table tells of its changes. Indexes are those of live entries (from 1), valid when
// the call comes; an entry dropped later moves the last one into its place.
class PlayerTableObserver {
 public:
  virtual ~PlayerTableObserver() = default;
  virtual void entryAdded(int index) = 0;
  // Its name, counters or score changed.
  virtual void entryChanged(int index) = 0;
  // Its Team is already the new one.
  virtual void entryMovedTeam(int index, std::string_view oldTeam) = 0;
  // Called while the entry is still in the table.
  virtual void entryRemoved(int index) = 0;
  // Every entry gone.
  virtual void tableReset() {}
  // Reordered: entry i was entry previousIndex[i] before (from 1; previousIndex[0] is 0).
  virtual void tableSorted(std::span<const int> /*previousIndex*/) {}
};

class PlayerTable {
 public:
  // Entry 0 is the placeholder; live players use 1..kMaxEntries - 1.
  static constexpr int kMaxEntries = 256;
  static constexpr std::string_view kTableFullNotice =
      "Player table is full (255 players): further players are not tracked";

  explicit PlayerTable(ServerPicture& server);

  // The console session's flag, set while it reads the player list: every unknown client id
  // is then added. Unwatched, it reads as false.
  void watchQueryingPlayers(const bool& flag) { queryingPlayers_ = &flag; }
  bool QueryingPlayers() const { return queryingPlayers_ && *queryingPlayers_; }

  int DaddlerCount() const { return static_cast<int>(entries_.size()) - 1; }
  // ClientId is the lookup key: it is set when an entry is added and never changed.
  DaddlerType& entry(int index) { return entries_[index]; }
  const DaddlerType& entry(int index) const { return entries_[index]; }

  // The entry of ref.ClientId, renamed when its stored name is a placeholder; added when new
  // and add (or QueryingPlayers) is set. 0 when nothing is found or added.
  int DaddlerPosition(const PlayerRecord& ref, bool add);
  // Client ids are unique: a reference whose id is already in the table adds nothing.
  void AddDaddler(const PlayerRecord& ref);
  // Nothing for a reference the table does not hold.
  void DropDaddler(const PlayerRecord& ref);
  // cutPlayerReference, with the table's stored name in place of the line's, and the entry
  // found as DaddlerPosition(ref, false) finds it.
  NamedPlayer ParsePlayer(std::string_view text);
  // Recomputes Offense and Defense; returns "S:\x02" total "\x02".
  ScoreText UpdateScore(int index);
  // Puts the player into team (found or added as DaddlerPosition(ref, true) does), moving its
  // grid row; with no entry, entry 0 takes the team.
  void TeamChanged(const PlayerRecord& ref, std::string_view team);

  void ClearDaddlers(bool clearTexts);
  // full: connect, disconnect, the reset button. Otherwise the end of a match: counters are
  // zeroed and humans go to the observer grid.
  void ResetDaddlers(bool full);
  // By total score, highest first.
  void SortDaddlers();

  // The entry's name or counters were changed through entry(): the observer is told.
  void EntryChanged(int index);

  // The one observer told of every change, or none.
  void setObserver(PlayerTableObserver* observer) { observer_ = observer; }

  std::function<void()> statusChanged;                 // the status bar is stale
  std::function<void(std::string_view)> noticeRaised;  // a line for the console display

 private:
  void notifyStatus();

  // DaddlerPosition of a name and client id; an entry it adds takes the other texts of record
  // when there is one.
  int position(PlayerMention ref, bool add, const PlayerRecord* record);
  void moveToTeam(int index, std::string_view name, std::string_view team);
  void dropEntry(int index);
  int findClient(std::string_view clientId) const;
  void reindexClients();

  ServerPicture& server_;
  std::vector<DaddlerType> entries_;
  lookup::HashedRows clientIndex_;  // entries by ClientId
  bool fullNoticeGiven_ = false;
  const bool* queryingPlayers_ = nullptr;
  PlayerTableObserver* observer_ = nullptr;
  // Room the sort keeps between matches.
  std::vector<std::int32_t> sortTotals_;
  std::vector<int> sortOrder_;
  std::vector<int> previousIndex_;
};

}  // namespace matchlog
