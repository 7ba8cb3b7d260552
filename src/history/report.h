// The history as the command line prints it: the last matches with their results, or one
// player's matches and totals; as aligned text columns for a person, CSV for a spreadsheet
// or JSON for a script. Names are shown as UTF-8 where they are valid UTF-8, as Latin-1
// otherwise; text output shows control bytes as "\xHH" escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/match_record.h"
#include "history/store.h"

namespace history {

enum class Format { text, csv, json };
std::optional<Format> formatNamed(std::string_view name);

// Text output gives times in the local time zone, CSV and JSON in UTC (ISO 8601).
std::string matchesReport(const std::vector<MatchRecord>& matches, Format format);
// asked: the name as given, for the text that no match was found.
std::string playerReport(const PlayerHistory& player, std::string_view asked, Format format);

}  // namespace history
