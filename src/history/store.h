// The match history as the program and the command line ask it: a small store interface,
// its two back ends (an SQLite file, a PostgreSQL server) and what its questions answer.
// Every call blocks until the database answers or gives up; the event loop reaches a store
// only through history_keeper.h, which runs it on a thread of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/match_record.h"

namespace history {

struct StoreError {
  enum class Kind {
    locked,       // another program or session holds it; it may be free later
    full,         // no room left on the disk, or a file size limit
    unwritable,   // permissions, a read-only file or database
    corrupt,      // not a database, or damaged: left as it is
    foreign,      // a database that holds tables of that name that are not ours: left as it is
    newer,        // written by a later version of the program: left as it is
    unreachable,  // the server cannot be reached or refused the login
    empty,        // nothing to read: no history there yet
    failed,       // anything else the database said
  };
  Kind kind = Kind::failed;
  std::string text;  // "WHERE: REASON", plain words

  bool operator==(const StoreError&) const = default;
};

template <typename T>
struct Answer {
  T value{};
  std::optional<StoreError> error;
};

// A player's matches, newest first, with the totals of every match of theirs since the date
// asked (not only of those listed).
struct PlayerMatch {
  MatchRecord match;  // without its players
  PlayerResult player;
};
struct PlayerHistory {
  std::string name;  // as the player's newest match spells it; empty when none was found
  std::vector<PlayerMatch> matches;
  int matchCount = 0;
  std::array<std::int64_t, kStatisticsCount> totals{};
};

enum class Ranking { kills, captures, score };
// "kills", "caps" or "score", as a chat command names them.
std::optional<Ranking> rankingNamed(std::string_view name);
std::string_view rankingName(Ranking ranking);
// The best players are those of this many days, this many of them.
inline constexpr int kLeaderDays = 30;
inline constexpr int kLeaderCount = 5;
struct Leader {
  std::string name;  // as the player's newest match spells it
  std::int64_t value = 0;
  int matches = 0;
  bool operator==(const Leader&) const = default;
};

class Store {
 public:
  virtual ~Store() = default;
  // The file's path or the server's URL without its password, as messages name it.
  virtual const std::string& name() const = 0;
  // Opens the database (again, after a failure), and makes or upgrades the tables of the
  // history. A store opened for writing makes them where there are none; one opened for
  // reading answers "empty" there. Each call below prepares first when needed.
  virtual std::optional<StoreError> prepare() = 0;
  // One transaction: the match and all of its players, or nothing.
  virtual std::optional<StoreError> write(const MatchRecord& match) = 0;
  // The matches that ended at or after since, newest first, with their players. The last
  // match's result line is resultLine() of recentMatches(0, 1).
  virtual Answer<std::vector<MatchRecord>> recentMatches(UnixTime since, int limit) = 0;
  // Names are compared without regard to the case of ASCII letters.
  virtual Answer<PlayerHistory> playerMatches(std::string_view name, UnixTime since, int limit) = 0;
  // The players with the highest sums since the time given, best first; ties by name.
  virtual Answer<std::vector<Leader>> leaders(Ranking ranking, UnixTime since, int limit) = 0;
};

enum class OpenFor { writing, reading };

// The SQLite file at path (made, with its folders, when writing and missing; mode 0600).
std::unique_ptr<Store> sqliteStore(const std::string& path, OpenFor purpose);
// The PostgreSQL database of a "postgresql://" or "postgres://" URL.
std::unique_ptr<Store> postgresStore(const std::string& url, OpenFor purpose);

// How a name is compared: ASCII letters lowered, every other byte as it is.
std::string nameKey(std::string_view name);

}  // namespace history
