/*
 * Formats match lists and one player's history as a text table, CSV or JSON, and returns the whole
 * output as one string. Text is for people: local time, captions, control bytes escaped and
 * columns padded. CSV and JSON are for programs: times in UTC and the statistics under their
 * database names. Names arrive as raw bytes and become UTF-8 on the way out, by a different helper
 * for each format, so a new field has to go through the helper of its format.
 */
#include "history/report.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/escaped_text.h"
#include "platform/utf8.h"

namespace history {
namespace {

// How many columns a UTF-8 text takes on a terminal, counting each character as one.
std::size_t width(std::string_view text) {
  return platform::characterCount(text);
}

// Converts first and escapes afterwards, so the escaping works on the text as it will be printed.
// A line end or an escape byte in a name would otherwise break the table.
std::string shown(std::string_view bytes) {
  return platform::escapeControlBytes(platform::utf8OrLatin1(bytes));
}

// Local time to the minute, or UTC to the second with a Z: 0 gives "1970-01-01T00:00:00Z" in the
// second form. That form takes 20 characters, well within the buffer.
std::string timeText(UnixTime time, bool local) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  if (local) {
    localtime_r(&t, &parts);
  } else {
    gmtime_r(&t, &parts);
  }
  char text[32];
  std::strftime(text, sizeof text, local ? "%Y-%m-%d %H:%M" : "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string resultOf(const MatchRecord& match) {
  return match.teamNames[0] + " " + std::to_string(match.teamScores[0]) + " - " +
         match.teamNames[1] + " " + std::to_string(match.teamScores[1]);
}

// The result as seen from the player's team. 2 - team is the other side's index: 1 for team 1, 0
// for team 2. Any other team is an observer, and is sorted out first because it would index
// outside the scores.
std::string_view outcome(const MatchRecord& match, int team) {
  if (team != 1 && team != 2) return "observer";
  const std::int32_t ours = match.teamScores[team - 1];
  const std::int32_t theirs = match.teamScores[2 - team];
  return ours > theirs ? "won" : ours < theirs ? "lost" : "draw";
}

// Checks the team before indexing, since an observer's 0 would give index -1.
std::string teamName(const MatchRecord& match, int team) {
  return team == 1 || team == 2 ? match.teamNames[team - 1] : "Observer";
}

// The player with the highest total, the first of equals.
const PlayerResult* best(const MatchRecord& match) {
  const PlayerResult* top = nullptr;
  for (const PlayerResult& player : match.players) {
    // statistics[0] is the total. The strict comparison keeps the earlier player among equals, and
    // a match without players gives null.
    if (!top || player.statistics[0] > top->statistics[0]) top = &player;
  }
  return top;
}

// ---- Text: columns as wide as their widest cell, numbers to the right.

class TextTable {
 public:
  // The header is kept as the first row, so captions count towards the widths like any other cell.
  // numeric needs one entry for each column.
  explicit TextTable(std::vector<std::string> header, std::vector<bool> numeric)
      : numeric_(std::move(numeric)) {
    rows_.push_back(std::move(header));
  }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  std::string text() const {
    // The header sets the number of columns. A row may be shorter, but must not have more cells
    // than the header.
    std::vector<std::size_t> widths(rows_.front().size(), 0);
    for (const auto& row : rows_) {
      for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
    }
    std::string out;
    for (const auto& row : rows_) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        // Measured in characters, not bytes: "José" takes five bytes in UTF-8 but counts as four.
        // It cannot go below zero, because widths[c] is the maximum over these same cells.
        const std::size_t pad = widths[c] - width(row[c]);
        if (c > 0) line += "  ";
        // Padding goes before a number and after a text. In a column six wide, "42" gets four
        // spaces in front and "Ace" three behind.
        if (numeric_[c]) line.append(pad, ' ');
        line += row[c];
        if (!numeric_[c]) line.append(pad, ' ');
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }

 private:
  std::vector<bool> numeric_;
  std::vector<std::vector<std::string>> rows_;
};

// ---- CSV: every field that needs it quoted, quotes doubled (RFC 4180).

std::string csvField(std::string_view text) {
  const std::string utf8 = platform::utf8OrLatin1(text);
  // Besides the comma, the quote and line ends, a space at either end also calls for quotes, since
  // some readers trim bare fields. The text a"b becomes "a""b".
  if (utf8.find_first_of(",\"\r\n") == std::string::npos && !utf8.starts_with(' ') &&
      !utf8.ends_with(' ')) {
    return utf8;
  }
  std::string field = "\"";
  for (const char c : utf8) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

// Joins the fields as they are: free text has to go through csvField() first. Numbers, times and
// the fixed words contain nothing that needs quoting.
std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  return line + "\r\n";
}

// ---- JSON

std::string jsonText(std::string_view bytes) {
  // The converted text is what gets escaped, because JSON has to be valid UTF-8.
  std::string text = "\"";
  for (const char c : platform::utf8OrLatin1(bytes)) {
    // Where char is signed, the bytes of a UTF-8 character from 0x80 up would be negative and pass
    // the test for control bytes below. As unsigned they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// Each item starts with a comma, so the result can only follow another field of the same object. A
// template because a player's numbers and the totals are separate array types.
template <typename Number>
std::string jsonStatistics(const std::array<Number, kStatisticsCount>& values) {
  std::string text;
  for (std::size_t i = 0; i < kStatisticsCount; ++i) {
    text += ", \"" + std::string(kStatisticsNames[i]) + "\": " + std::to_string(values[i]);
  }
  return text;
}

// Returns the fields without braces, so that callers can add their own, such as the players or the
// result, to the same object.
std::string jsonMatchFields(const MatchRecord& match) {
  return "\"started\": \"" + timeText(match.startedAt, false) + "\", \"ended\": \"" +
         timeText(match.endedAt, false) + "\", \"server\": " + jsonText(match.serverName) +
         ", \"mission\": " + jsonText(match.missionName) +
         ", \"type\": " + jsonText(match.missionType) +
         ", \"teams\": [{\"name\": " + jsonText(match.teamNames[0]) +
         ", \"score\": " + std::to_string(match.teamScores[0]) +
         "}, {\"name\": " + jsonText(match.teamNames[1]) +
         ", \"score\": " + std::to_string(match.teamScores[1]) + "}]";
}

std::string jsonPlayer(const PlayerResult& player) {
  return "{\"name\": " + jsonText(player.name) + ", \"client_id\": " + jsonText(player.clientId) +
         ", \"team\": " + std::to_string(player.team) + jsonStatistics(player.statistics) + "}";
}

// JSON arrays of items, one to a line.
std::string jsonList(const std::vector<std::string>& items, std::string_view indent) {
  // An empty list stays on one line. Otherwise items are indented by two more than indent, and the
  // last has no comma, which JSON does not allow there.
  if (items.empty()) return "[]";
  std::string text = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += std::string(indent) + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return text + std::string(indent) + "]";
}

// Returns copies, which playerReport() moves into its header. The order is that of the statistics,
// so caption i stands above value i.
std::vector<std::string> statisticsCaptions() {
  std::vector<std::string> captions;
  for (const matchlog::StatisticsColumn& column : matchlog::kStatisticsColumns) {
    captions.emplace_back(column.caption);
  }
  return captions;
}

template <typename Number>
void appendNumbers(std::vector<std::string>& row,
                   const std::array<Number, kStatisticsCount>& values) {
  for (const Number value : values) row.push_back(std::to_string(value));
}

}  // namespace

// Exact and in lower case; anything else gives nothing, and the caller decides what that means.
std::optional<Format> formatNamed(std::string_view name) {
  if (name == "text") return Format::text;
  if (name == "csv") return Format::csv;
  if (name == "json") return Format::json;
  return std::nullopt;
}

// An empty list gives a sentence as text, the header line alone as CSV, and an empty array as
// JSON, so programs can parse the result either way.
std::string matchesReport(const std::vector<MatchRecord>& matches, Format format) {
  switch (format) {
    case Format::text: {
      if (matches.empty()) return "No matches in the history.\n";
      TextTable table({"Ended", "Mission", "Type", "Result", "Players", "Best", "Server"},
                      {false, false, false, false, true, false, false});
      for (const MatchRecord& match : matches) {
        // Null for a match without players; the cell is then left empty.
        const PlayerResult* top = best(match);
        table.add({timeText(match.endedAt, true), shown(match.missionName),
                   shown(match.missionType), shown(resultOf(match)),
                   std::to_string(match.players.size()),
                   top ? shown(top->name) + " (" + std::to_string(top->statistics[0]) + ")" : "",
                   shown(match.serverName)});
      }
      return table.text();
    }
    case Format::csv: {
      std::string out = csvLine({"started", "ended", "server", "mission", "type", "team1",
                                 "team1_score", "team2", "team2_score", "players"});
      for (const MatchRecord& match : matches) {
        out += csvLine({timeText(match.startedAt, false), timeText(match.endedAt, false),
                        csvField(match.serverName), csvField(match.missionName),
                        csvField(match.missionType), csvField(match.teamNames[0]),
                        std::to_string(match.teamScores[0]), csvField(match.teamNames[1]),
                        std::to_string(match.teamScores[1]), std::to_string(match.players.size())});
      }
      return out;
    }
    case Format::json: {
      std::vector<std::string> items;
      for (const MatchRecord& match : matches) {
        std::vector<std::string> players;
        for (const PlayerResult& player : match.players) players.push_back(jsonPlayer(player));
        // The indent puts the player lines deeper than the match they belong to; the outer list
        // adds its own two spaces only to the start of each match.
        items.push_back("{" + jsonMatchFields(match) + ", \"players\": " + jsonList(players, "  ") +
                        "}");
      }
      return "{\"matches\": " + jsonList(items, "") + "}\n";
    }
  }
  return {};
}

std::string playerReport(const PlayerHistory& player, std::string_view asked, Format format) {
  switch (format) {
    case Format::text: {
      if (player.matchCount == 0) return "No matches of " + shown(asked) + " in the history.\n";
      std::vector<std::string> header = {"Ended", "Mission", "Type", "Team", "Result"};
      // Covers the five text columns so far. The resize below adds true for the statistics only,
      // so these stay left-aligned and the numbers go right.
      std::vector<bool> numeric(header.size(), false);
      for (std::string& caption : statisticsCaptions()) header.push_back(std::move(caption));
      numeric.resize(header.size(), true);
      TextTable table(std::move(header), std::move(numeric));
      for (const PlayerMatch& played : player.matches) {
        std::vector<std::string> row = {
            timeText(played.match.endedAt, true), shown(played.match.missionName),
            shown(played.match.missionType), shown(teamName(played.match, played.player.team)),
            std::string(outcome(played.match, played.player.team))};
        appendNumbers(row, played.player.statistics);
        table.add(std::move(row));
      }
      // Four empty cells fill the other text columns, so that the totals land under their
      // statistics.
      std::vector<std::string> totals = {"Totals", "", "", "", ""};
      appendNumbers(totals, player.totals);
      table.add(std::move(totals));
      std::string out = shown(player.name) + ": " + std::to_string(player.matchCount) +
                        (player.matchCount == 1 ? " match" : " matches");
      // The limit cuts the list but not the totals. With 75 matches and 20 listed, the line ends
      // in ", the last 20 shown", which explains why the rows do not add up to the totals.
      if (player.matches.size() < std::size_t(player.matchCount)) {
        out += ", the last " + std::to_string(player.matches.size()) + " shown";
      }
      return out + "\n" + table.text();
    }
    case Format::csv: {
      // One row for each match listed, without a totals row, so that every line after the header
      // has the same meaning.
      std::vector<std::string> header = {"ended", "mission", "type", "player", "team", "result"};
      for (std::string_view name : kStatisticsNames) header.emplace_back(name);
      std::string out = csvLine(header);
      for (const PlayerMatch& played : player.matches) {
        std::vector<std::string> row = {timeText(played.match.endedAt, false),
                                        csvField(played.match.missionName),
                                        csvField(played.match.missionType),
                                        csvField(played.player.name),
                                        csvField(teamName(played.match, played.player.team)),
                                        std::string(outcome(played.match, played.player.team))};
        appendNumbers(row, played.player.statistics);
        out += csvLine(row);
      }
      return out;
    }
    case Format::json: {
      std::vector<std::string> items;
      for (const PlayerMatch& played : player.matches) {
        items.push_back("{" + jsonMatchFields(played.match) + ", \"result\": \"" +
                        std::string(outcome(played.match, played.player.team)) +
                        "\", \"player\": " + jsonPlayer(played.player) + "}");
      }
      return "{\"player\": " + jsonText(player.matchCount ? player.name : asked) +
             ", \"totals\": {\"matches\": " + std::to_string(player.matchCount) +
             jsonStatistics(player.totals) + "}, \"matches\": " + jsonList(items, "") + "}\n";
    }
  }
  // Reached only with a value that is none of the three formats.
  return {};
}

}  // namespace history
