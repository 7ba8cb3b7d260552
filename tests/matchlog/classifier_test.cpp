/*
 * Drives console lines through the classifier at two levels. With recording handlers, the tests
 * see which handler a line reaches, with which row and text, and that the handler's result comes
 * back from Parse. With a whole MatchLog, the same call runs the real handlers, and the player
 * table is read afterwards to see whom the lines left in it. The last test sends cut, garbled and
 * very long lines through that second setup and checks that the table stays within its bounds and
 * its entries stay filled.
 */
#include "matchlog/classifier.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "matchlog/match_log.h"
#include "platform/manual_clock.h"

namespace matchlog {
namespace {

// Records which handler ran with which text.
struct RecordingHandlers final : EventHandlers {
  // One "kind|row|text" string per call, so a single comparison covers the handler, the row, the
  // text it was given and the number of calls.
  std::vector<std::string> calls;
  // Handlers return a view of this string, so it has to stay unchanged for as long as a caller
  // reads the result.
  std::string result;

  std::string_view record(std::string_view kind, const EventLine& line) {
    calls.push_back(std::string(kind) + "|" + std::to_string(line.rowIndex) + "|" +
                    std::string(line.text));
    return result;
  }
// Each use overrides one handler and ties it to a kind string. The strings have to equal what
// kindName gives, because every_kind_reaches_its_own_handler builds its expectation from that.
#define VEXMOOR_RECORD(method, kind)                        \
  std::string_view method(const EventLine& line) override { \
    return record(kind, line);                              \
  }
  VEXMOOR_RECORD(chatter, "chatter")
  VEXMOOR_RECORD(teamChatter, "teamchatter")
  VEXMOOR_RECORD(death, "death")
  VEXMOOR_RECORD(envKill, "env_kill")
  VEXMOOR_RECORD(turretKill, "turretkill")
  VEXMOOR_RECORD(kill, "kill")
  VEXMOOR_RECORD(teamKill, "teamkill")
  VEXMOOR_RECORD(generator, "generator")
  VEXMOOR_RECORD(gameEntered, "gameentered")
  VEXMOOR_RECORD(cDrop, "cdrop")
  VEXMOOR_RECORD(matchStart, "matchstart")
  VEXMOOR_RECORD(matchEnd, "matchend")
  VEXMOOR_RECORD(spawnMap, "spawnmap")
  VEXMOOR_RECORD(blueTaken, "bluetaken")
  VEXMOOR_RECORD(redTaken, "redtaken")
  VEXMOOR_RECORD(blueDropped, "bluedropped")
  VEXMOOR_RECORD(redDropped, "reddropped")
  VEXMOOR_RECORD(carrierKill, "carrierkill")
  VEXMOOR_RECORD(flagDefend, "flagdefend")
  VEXMOOR_RECORD(escortAssist, "escortassist")
  VEXMOOR_RECORD(flagTouch, "flagtouch")
  VEXMOOR_RECORD(redFlagCaptured, "redflagcaptured")
  VEXMOOR_RECORD(blueFlagCaptured, "blueflagcaptured")
  VEXMOOR_RECORD(flagReturned, "flagreturned")
  VEXMOOR_RECORD(teamJoin, "teamjoin")
#undef VEXMOOR_RECORD
};

TEST(Parse, runs_the_one_handler_of_the_first_matching_row) {
  RecordingHandlers handlers;
  handlers.result = "announced";
  Classifier classifier(handlers);
  EXPECT_EQ(classifier.Parse("LOG: Alpha (cl 5) dropped team 2 flag"), "announced");
  // The line also contains ") dropped", the pattern of row 47. Row 36 comes first, so the flag
  // handler runs and the death handler does not.
  EXPECT_EQ(handlers.calls,
            std::vector<std::string>{"reddropped|36|LOG: Alpha (cl 5) dropped team 2 flag"});
}

TEST(Parse, every_kind_reaches_its_own_handler) {
  RecordingHandlers handlers;
  Classifier classifier(handlers);
  for (int row = 0; row < kEventRowCount; ++row) {
    handlers.calls.clear();
    const std::string line(kEventRows[row].pattern);
    classifier.Parse(line);
    // A pattern can contain that of an earlier row, so the expectation follows the row found and
    // not the loop's row. The line holds at least its own pattern, so the index is valid.
    const int found = findEventRow(line);
    // A row of this kind still ends the search: the line counts as matched, but no handler hears
    // of it.
    if (kEventRows[found].kind == EventKind::Nothing) {
      EXPECT_TRUE(handlers.calls.empty()) << line;
    } else {
      EXPECT_EQ(handlers.calls,
                std::vector<std::string>{std::string(kindName(kEventRows[found].kind)) + "|" +
                                         std::to_string(found) + "|" + line});
    }
  }
}

struct ParseCase {
  const char* name;
  std::string line;
  std::vector<std::string> calls;
};

class ParseLine : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLine, classifies) {
  RecordingHandlers handlers;
  // A non-empty result tells a handler's answer from the empty string that Parse gives when no
  // handler ran.
  handlers.result = "x";
  Classifier classifier(handlers);
  const std::string result(classifier.Parse(GetParam().line));
  EXPECT_EQ(handlers.calls, GetParam().calls);
  EXPECT_EQ(result, GetParam().calls.empty() ? "" : "x");
}

// A leading '%' takes the character after it along, whatever that is: "% LOG:" arrives as "LOG:",
// but "%LOG:" as "OG:". A lone '%' has no second character and must come to nothing.
const ParseCase kParseCases[] = {
    {"prompt_is_removed", "% LOG: Alpha (cl 5) say: hi", {"chatter|0|LOG: Alpha (cl 5) say: hi"}},
    {"prompt_without_blank", "%LOG: Alpha (cl 5) say: hi", {"chatter|0|OG: Alpha (cl 5) say: hi"}},
    {"lone_prompt", "%", {}},
    {"automated_turret_is_consumed", "LOG: Alpha (cl 5) killed by turret (automated)", {}},
    {"nothing_matches", "Server: match log enabled", {}},
    {"empty_line", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, ParseLine, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Parse, check_string_is_classified_in_place_of_every_line) {
  RecordingHandlers handlers;
  Classifier classifier(handlers);
  // While this is set, the argument of Parse does not count, not even an empty one: both calls
  // below report row 14.
  classifier.ParseCheckString = "LOG: Alpha (cl 5) killed by lava";
  classifier.Parse("anything");
  classifier.Parse("");
  EXPECT_EQ(handlers.calls,
            (std::vector<std::string>{"env_kill|14|LOG: Alpha (cl 5) killed by lava",
                                      "env_kill|14|LOG: Alpha (cl 5) killed by lava"}));
}

// The players each kind of line names, in the order they enter the table.
struct ReferenceCase {
  const char* name;
  // Parsed in order into one log, so a later line can build on the entries of an earlier one.
  std::vector<std::string> lines;
  std::vector<std::string> entries;  // Name|ClientId|IP of entries 1..n
};

class EventReferences : public testing::TestWithParam<ReferenceCase> {};

std::vector<std::string> entriesOf(const PlayerTable& players) {
  std::vector<std::string> entries;
  // Players sit at 1 through DaddlerCount() inclusive. Index 0 is not one of them, and starting
  // there would put an extra entry into every result.
  for (int i = 1; i <= players.DaddlerCount(); ++i) {
    const DaddlerType& e = players.entry(i);
    entries.push_back(e.Name + "|" + e.ClientId + "|" + e.IP);
  }
  return entries;
}

TEST_P(EventReferences, cut_and_found) {
  platform::ManualClock clock;
  config::AppSettings settings;
  // Built from the clock and the settings, which are declared before it and so outlive it.
  MatchLog log(clock, settings);
  for (const std::string& line : GetParam().lines) log.classifier.Parse(line);
  EXPECT_EQ(entriesOf(log.players), GetParam().entries);
}

// The order of entries is part of the expectation: a weapon kill files the killer before the
// victim, team and turret kills the victim first. A vehicle's driver is filed as "{ unknown }"
// with the driver's whole text in place of a client id, so the second kill with the same text
// reuses entry 1 and the table ends with three entries, not four. In connect_then_name the shared
// id 1401 joins the address of the first line, less its port, to the name in the second.
const ReferenceCase kReferenceCases[] = {
    {"weapon_kill_adds_killer_then_victim",
     {"LOG: Alpha (pl 12/cl 1401) killed by Beta (pl 3/cl 1402) using disc"},
     {"Beta|1402|", "Alpha|1401|"}},
    {"vehicle_driver_is_known_by_the_text",
     {"LOG: Alpha (pl 1/cl 5) killed by a vehicle controlled by Gamma (pl 2/cl 6)",
      "LOG: Beta (pl 4/cl 7) killed by a vehicle controlled by Gamma (pl 2/cl 6)"},
     {"{ unknown }|Gamma (pl 2/cl 6)|", "Alpha|5|", "Beta|7|"}},
    {"team_kill_adds_victim_then_killer",
     {"LOG: Alpha (pl 1/cl 5) teamkilled by Beta (pl 2/cl 6) using mortar"},
     {"Alpha|5|", "Beta|6|"}},
    {"turret_kill", {"LOG: Alpha (cl 5) turret-killed by Beta (cl 6)"}, {"Alpha|5|", "Beta|6|"}},
    {"turret_team_kill",
     {"LOG: Alpha (cl 5) turret-teamkilled by Beta (cl 6)"},
     {"Alpha|5|", "Beta|6|"}},
    {"connect_then_name",
     {"CADD: 1401 IP:10.0.0.5:28000", "LOG: Alpha (pl 1/cl 1401) say: hi"},
     {"Alpha|1401|10.0.0.5"}},
    {"connect_without_address", {"CADD: 1401"}, {}},
    {"drop_removes", {"CADD: 1401 IP:10.0.0.5:28000", "CDROP: 1401 IP:10.0.0.5:28000"}, {}},
    {"drop_by_ipx", {"CADD: 1401 IP:10.0.0.5:28000", "CDROP: 1401 IPX:00:01"}, {}},
    {"chat_names_the_speaker", {"LOG: Alpha (cl 5) say_team: hold"}, {"Alpha|5|"}},
    {"team_join_adds_the_player", {"LOG: Alpha (cl 5) joined team 1"}, {"Alpha|5|"}},
    {"flag_drop_adds_nobody", {"LOG: Alpha (cl 5) dropped team 2 flag"}, {}},
    {"flag_return_by_timeout_names_nobody", {"LOG: team 1 flag returned (timeout)"}, {}},
    {"flag_return_by_a_player", {"LOG: Alpha (cl 5) returned team 1 flag"}, {"Alpha|5|"}},
    {"unparsable_players_stay_out", {"LOG: killed by  using disc) killed by "}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, EventReferences, testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever a console sends, parsing it keeps the table sound.
std::vector<std::string> hostileLines() {
  const std::vector<std::string> real = {
      "LOG: Alpha (pl 12/cl 1401) killed by Beta (pl 3/cl 1402) using disc",
      "LOG: Alpha (cl 5) killed by a vehicle controlled by ",
      "LOG: Alpha (pl 1/cl 5) teamkilled by Beta (pl 2/cl 6)",
      "LOG: Alpha (cl 5) turret-deployed-killed by Beta (cl 6)",
      "CADD: 1401 IP:10.0.0.5:28000",
      "CDROP: 1401 IP:10.0.0.5:28000",
      "LOG: Alpha (cl 5) say_canned_all: ~wbye~Bye!",
      "LOADING MISSION: Katabatic",
  };
  std::vector<std::string> lines;
  for (const std::string& line : real) {
    // Runs up to and including the full size, so both the empty and the whole line occur. The 28
    // characters of the CADD line give 29 prefixes here and 29 suffixes below.
    for (std::size_t n = 0; n <= line.size(); ++n) lines.push_back(line.substr(0, n));
    for (std::size_t n = 0; n <= line.size(); ++n) lines.push_back(line.substr(n));
  }
  // Markers that repeat, come in the wrong order or have nothing between them, so that a name cut
  // between two of them can be empty or have its end before its start.
  lines.push_back(") killed by ) killed by ) killed by ");
  lines.push_back("teamkilled by -killed by olled by ");
  lines.push_back("CADD:  IP: CDROP:  IPX:");
  lines.push_back("(pl /cl )(cl ) (pl  (cl ");
  lines.push_back("LOG: \xFF\xFE (pl \x80/cl \x81) killed by \xE9\xE9 (cl \xC3\xA9) using \xFF");
  std::string big = "LOG: " + std::string(64 * 1024, 'A') + " (pl 1/cl 2) killed by ";
  big += std::string(64 * 1024, '\x90') + " (cl 3) using disc";
  lines.push_back(big);
  lines.push_back(std::string(64 * 1024, ')'));
  // A fixed seed, so a failing line comes up again on the next run.
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) {
    std::string line;
    for (int piece = 0; piece < 8; ++piece) {
      const std::string_view pattern = kEventRows[random() % kEventRows.size()].pattern;
      line += pattern.substr(random() % pattern.size());
      // Ids run from 0 to 3 only, which makes unrelated fragments hit the same players again and
      // again.
      line += " (cl " + std::to_string(random() % 4) + ")";
      if (random() % 2) line += static_cast<char>(random() % 256);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(Parse, hostile_lines_keep_the_table_sound) {
  platform::ManualClock clock;
  config::AppSettings settings;
  settings.sounds = true;
  MatchLog log(clock, settings);
  PlayerTable& players = log.players;
  for (const std::string& line : hostileLines()) {
    log.classifier.Parse(line);
    // Moves time on between lines, so that they do not all fall at one instant.
    clock.advance(700);
  }
  // With players starting at index 1, this bound keeps the last one's index below kMaxEntries.
  EXPECT_LE(players.DaddlerCount(), PlayerTable::kMaxEntries - 1);
  for (int i = 1; i <= players.DaddlerCount(); ++i) {
    EXPECT_FALSE(players.entry(i).Name.empty());
    EXPECT_FALSE(players.entry(i).ClientId.empty());
  }
}

}  // namespace
}  // namespace matchlog
