// The statistics columns of a player, in the one order that the team grids, the final score
// table, the !stats answer and the dump file show them; the server's statistics lines carry
// the counters from "C" on in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "matchlog/player_table.h"
#include "platform/utf8.h"

namespace matchlog {

struct StatisticsColumn {
  std::string_view caption;            // the team grids' header and the !stats answer
  std::string_view tableCaption;       // the final score table's header
  std::int32_t DaddlerType::*counter;  // none for the total, which is computed

  std::int32_t of(const DaddlerType& e) const { return counter ? e.*counter : e.total(); }
};

inline constexpr std::array<StatisticsColumn, 16> kStatisticsColumns{{
    {"TOT", "TOT", nullptr},
    {"OFF", "OFF", &DaddlerType::Offense},
    {"DEF", "DEF", &DaddlerType::Defense},
    {"C", "CAP", &DaddlerType::Captures},
    {"K", "_K_", &DaddlerType::Kills},
    {"TU", "_TU", &DaddlerType::TurretKills},
    {"D", "_D_", &DaddlerType::Deaths},
    {"TK", "_TK", &DaddlerType::TeamKillCount},
    {"SK", "_SK", &DaddlerType::Suicides},
    {"EA", "_EA", &DaddlerType::EscortAssists},
    {"CK", "_CK", &DaddlerType::CarrierKills},
    {"FR", "_FR", &DaddlerType::FlagReturns},
    {"FD", "_FD", &DaddlerType::FlagDefends},
    {"GD", "_GD", &DaddlerType::GenDefends},
    {"GR", "_GR", &DaddlerType::GenRepairs},
    {"GK", "_GK", &DaddlerType::GenDestroys},
}};

// The captures column, which the !stats answer puts first.
inline constexpr std::size_t kCapturesColumn = 3;
// What a server's statistics line sets: the counters from captures on.
inline constexpr std::span<const StatisticsColumn> kServerCounters =
    std::span(kStatisticsColumns).subspan(kCapturesColumn);

// The columns of a team grid: the name, the statistics, then the texts that find the player.
inline constexpr int kFirstStatisticsGridColumn = 1;
inline constexpr int kTeamIpColumn = kFirstStatisticsGridColumn + int(kStatisticsColumns.size());
inline constexpr int kTeamKeyColumn = kTeamIpColumn + 1;
inline constexpr int kTeamPlayerIdColumn = kTeamKeyColumn + 1;

// text right-aligned in at least width characters, never cut.
inline void appendRightAligned(std::string& line, std::string_view text, std::size_t width,
                               char fill = ' ') {
  if (text.size() < width) line.append(width - text.size(), fill);
  line.append(text);
}

// text cut to width characters and padded with blanks to width characters: a name in UTF-8
// is never cut inside a letter, and each of its letters takes one place; other names are
// bytes.
inline void appendLeftAligned(std::string& line, std::string_view text, std::size_t width,
                              char fill = ' ') {
  const std::string_view cut = platform::firstCharacters(text, width);
  const std::size_t places =
      platform::isValidUtf8(text) ? platform::characterCount(cut) : cut.size();
  line.append(cut).append(width - places, fill);
}

}  // namespace matchlog
