// The layout of the history's tables and the steps that bring an older one up to date. Each
// step runs inside the transaction that also records the new version.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "history/database.h"

namespace history {

// 1: the matches and their players. 2: a case-blind key of each player's name, and the
// index that finds a player's matches by it.
inline constexpr int kSchemaVersion = 2;
inline constexpr std::string_view kSchemaTable = "history_schema";
inline constexpr std::array<std::string_view, 2> kHistoryTables = {"matches", "match_players"};

// Brings the tables from version to version + 1 (from 0: makes them).
std::optional<StoreError> upgradeFrom(Database& db, int version);

}  // namespace history
