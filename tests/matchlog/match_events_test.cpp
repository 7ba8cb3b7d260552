/*
 * Feeds raw server log lines to the classifier of a complete MatchLog and checks what comes out:
 * the announcement text, byte for byte, and the state the line leaves in the player table, team
 * grids, match record and timers. Each test gets a fresh match holding two players, and a clock
 * that moves only when the test advances it, so time limits can be tested to the millisecond.
 * Table-driven suites cover the wording, the report check boxes and the grid counters. The single
 * tests after them play short sequences in which the order of lines and clock steps decides the
 * result: guards against repeats, carried flags, final statistics and delayed sounds.
 */
#include "matchlog/match_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "irc_text.h"
#include "matchlog/match_log.h"
#include "platform/manual_clock.h"

namespace matchlog {
namespace {

// A match on a manual clock: team names as a session start leaves them, and two players,
// Alpha in team 1 and Beta in team 2.
struct Match : testing::Test {
  // The clock and the settings stand before the log because members are constructed in the order
  // of their declaration and the log's constructor is given both. Tests change the settings and
  // advance the clock afterwards, and the log follows.
  platform::ManualClock clock;
  config::AppSettings settings;
  MatchLog log{clock, settings};
  // Holds the text of each sound at the moment it falls due, not when the event asks for it.
  std::vector<std::string> cues;
  int missionQueries = 0;

  // The team names come first because announcements are built from them, and the two joins come
  // last. Every test therefore starts with a table of two players, which is why a third join
  // reports P:3 and a departure P:1.
  void SetUp() override {
    log.server.TeamNames = {"Observer", "Storm", "Inferno"};
    log.sounds.cueDue = [this](const std::string& text) { cues.push_back(text); };
    log.events.missionQueryWanted = [this] { ++missionQueries; };
    parse("LOG: Alpha (pl 1/cl 11) joined team 1");
    parse("LOG: Beta (pl 2/cl 12) joined team 2");
  }
  // The result becomes a string of its own, so a test can keep it while it parses further lines.
  std::string parse(std::string_view line) { return std::string(log.classifier.Parse(line)); }
  // The lookup goes by client id: asking for 1401 with the name "x" still returns the entry called
  // Delta, and the false argument keeps it a pure search. The result refers to the live entry, so
  // a test that needs a value from before an event copies it first.
  const DaddlerType& player(const std::string& clientId) {
    PlayerRecord ref;
    ref.Name = "x";
    ref.ClientId = clientId;
    return log.players.entry(log.players.DaddlerPosition(ref, false));
  }
};

// One line and the exact text it must yield. An empty expected text means that the line is parsed
// but nothing is announced.
struct AnnouncementCase {
  const char* name;
  // These run after the setup's joins and their results are dropped; they only bring the match
  // into the state the case needs.
  std::vector<std::string> before;  // lines parsed first
  std::string line;
  // Players and flags carry the colour of a team: 0,02 for team 1 (Storm) and 0,04 for team 2
  // (Inferno). A player who is in neither team is written without a colour.
  std::string expected;  // in the notation of ircText()
  // Left null, the case runs with the default settings.
  std::function<void(config::AppSettings&)> configure = nullptr;
};

// Match brings in testing::Test, so the parameter interface is added beside it instead of the
// usual TestWithParam, which would bring in a second one.
class Announcement : public Match, public testing::WithParamInterface<AnnouncementCase> {};

// The settings are changed before any of the case's own lines, so they apply to the preparing
// lines as well. ircText() turns markers such as {B} and {C} into their control bytes before the
// comparison.
TEST_P(Announcement, is_byte_exact) {
  if (GetParam().configure) GetParam().configure(settings);
  for (const std::string& line : GetParam().before) parse(line);
  EXPECT_EQ(parse(GetParam().line), ircText(GetParam().expected));
}

// The team number does not mean the same in every flag line. "took team 2 flag" names the flag's
// owner, so Inferno's flag is taken, while "capped team 1 flag" names the capturing team, so the
// flag is again Inferno's. A switch keeps the player's old colour beside the new team's name. Some
// boxes are not the obvious ones: a turret kill is announced with enemykills off, and a carrier
// kill with flagmessages off. In capture_first_time the mission load has benched Alpha, and the
// capture itself puts him back into team 1.
const AnnouncementCase kAnnouncements[] = {
    {"team_join",
     {},
     "LOG: Gamma (pl 3/cl 13) joined team 2",
     "{B}Gamma{B} joined {B}{C}0,04Inferno{C}{B} (P:{B}3{B})"},
    {"weapon_kill",
     {},
     "LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} K:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with a spinfusor"},
    {"weapon_without_phrase",
     {},
     "LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using elf",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} K:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with elf"},
    {"vehicle_kill_by_a_driver_text",
     {},
     "LOG: Beta (pl 2/cl 12) killed by a vehicle controlled by Alpha (pl 1/cl 11)",
     "{B}{ unknown }{B}{C} (S:{B}1{B} K:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with his front bumper"},
    // The driver is added as "{ unknown }"; the victim's id is the driver's, so the victim's
    // name replaces the placeholder before the announcement is written.
    {"vehicle_kill_whose_victim_renames_the_new_driver",
     {},
     "LOG: Delta (pl 4/cl 14) killed by a vehicle controlled by 14",
     "{B}{ unknown }{B}{C} (S:{B}0{B} K:{B}1{B}) killed {B}Delta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with his front bumper"},
    {"team_kill_by_a_newcomer",
     {},
     "LOG: Beta (pl 2/cl 12) teamkilled by Gamma (pl 3/cl 13) using mortar",
     "{B}Gamma{C}{B} (S:{B}-1{B} TK:{B}1{B}) killed his teammate {B}{C}0,04Beta{C}{B} (S:{B}0{B} "
     "D:{B}1{B})"},
    {"turret_kill",
     {},
     "LOG: Beta (pl 2/cl 12) turret-killed by Alpha (pl 1/cl 11)",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} TU:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with a self-controlled turret"},
    {"turret_kill_shown_without_enemy_kills",
     {},
     "LOG: Beta (pl 2/cl 12) turret-deployed-killed by Alpha (pl 1/cl 11)",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} TU:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} "
     "D:{B}1{B}) with his deployed turret",
     [](config::AppSettings& s) { s.enemykills = false; }},
    {"lava",
     {},
     "LOG: Alpha (pl 1/cl 11) killed by lava",
     "{B}{C}0,02Alpha{B}{C} (S:{B}0{B} D:{B}1{B}) took a lava bath"},
    {"suicide_ctrl_k",
     {},
     "LOG: Alpha (pl 1/cl 11) committed suicide (CTRL-K)",
     "{B}{C}0,02Alpha{C}{B} (S:{B}-1{B} SK:{B}1{B}) suicides with CTRL-K"},
    {"suicide_by_weapon",
     {},
     "LOG: Alpha (pl 1/cl 11) killed self (disc)",
     "{B}{C}0,02Alpha{C}{B} (S:{B}-1{B} SK:{B}1{B}) suicides with disc"},
    {"suicide_by_turret",
     {},
     "LOG: Alpha (pl 1/cl 11) selfkilled with turret",
     "{B}{C}0,02Alpha{C}{B} (S:{B}-1{B} SK:{B}1{B}) suicides with turret"},
    {"observer_mode",
     {},
     "LOG: Alpha (pl 1/cl 11) has gone to observer mode",
     "{B}{C}0,02Alpha{C}{B} changed to observer mode"},
    {"switch_shows_the_team_left",
     {},
     "LOG: Beta (pl 2/cl 12) switched to team 1",
     "{B}{C}0,04Beta{C}{B} changed to {B}{C}0,02Storm{B}{C}"},
    {"disconnect_counts_after_leaving",
     {},
     "LOG: Beta (pl 2/cl 12) dropped",
     "{B}{C}0,04Beta{C}{B} disconnected (P:{B}1{B})"},
    {"connect",
     {},
     "CADD: 1401 IP:10.0.0.5:28000",
     "{B}Client 1401{B} is connecting to the server (P:{B}3{B})"},
    {"connect_not_reported",
     {},
     "CADD: 1401 IP:10.0.0.5:28000",
     "",
     [](config::AppSettings& s) { s.joinsdisc = false; }},
    {"chat", {}, "LOG: Alpha (pl 1/cl 11) say: gg all", "{B}{C}0,02Alpha{B}{C} says{B}:{B} gg all"},
    {"team_chat",
     {},
     "LOG: Beta (pl 2/cl 12) say_team: cover me",
     "{B}{C}0,04Beta{B}{C} says to his team{B}:{B} cover me"},
    {"canned_chat_loses_its_sound",
     {},
     "LOG: Alpha (pl 1/cl 11) say_canned_all: Bye!~wgbye",
     "{B}{C}0,02Alpha{B}{C} speaks{B}:{B} Bye!"},
    {"canned_chat_filtered",
     {},
     "LOG: Alpha (pl 1/cl 11) say_canned_all: Bye!~wgbye",
     "",
     [](config::AppSettings& s) { s.wavchatter = false; }},
    {"chat_with_a_link_in_capitals", {}, "LOG: Alpha (pl 1/cl 11) say: see HTTP://x", ""},
    {"chat_with_a_www_address", {}, "LOG: Alpha (pl 1/cl 11) say: see www.example.org", ""},
    {"team_chat_filtered",
     {},
     "LOG: Beta (pl 2/cl 12) say_team: cover me",
     "",
     [](config::AppSettings& s) { s.teamchatter = false; }},
    {"red_flag_taken",
     {},
     "LOG: Alpha (pl 1/cl 11) took team 2 flag",
     "{B}{C}0,02Alpha{C}{B} has taken {B}{C}0,04Inferno's flag{B}{C}"},
    {"blue_flag_taken_moves_an_observer",
     {},
     "LOG: Gamma (pl 3/cl 13) took team 1 flag",
     "{B}{C}0,04Gamma{C}{B} has taken {B}{C}0,02Storm's flag{B}{C}"},
    {"red_flag_dropped",
     {},
     "LOG: Alpha (pl 1/cl 11) dropped team 2 flag",
     "{B}{C}0,02Alpha{C}{B} has dropped {B}{C}0,04Inferno's flag{B}{C}"},
    {"flag_messages_off",
     {},
     "LOG: Alpha (pl 1/cl 11) took team 2 flag",
     "",
     [](config::AppSettings& s) { s.flagmessages = false; }},
    {"capture_first_time",
     {"LOADING MISSION: Katabatic"},
     "LOG: Alpha (pl 1/cl 11) capped team 1 flag",
     "{B}{C}0,02Alpha{B}{C} captured {B}{C}0,04Inferno's flag{B}{C}. He captured for the "
     "{B}first{B} time."},
    {"capture_second_time",
     {"LOG: Beta (pl 2/cl 12) capped team 2 flag"},
     "LOG: Beta (pl 2/cl 12) capped team 2 flag",
     "{B}{C}0,04Beta{B}{C} captured {B}{C}0,02Storm's flag{B}{C}. He captured {B}2{B} times."},
    {"capture_third_time",
     {"LOG: Beta (pl 2/cl 12) capped team 2 flag", "LOG: Beta (pl 2/cl 12) capped team 2 flag"},
     "LOG: Beta (pl 2/cl 12) capped team 2 flag",
     "{B}{C}0,04Beta{B}{C} captured {B}{C}0,02Storm's flag{B}{C}. He captured {B}3{B} times."},
    {"flag_returned_by_a_player",
     {},
     "LOG: Beta (pl 2/cl 12) returned team 2 flag",
     "{B}{C}0,04Beta{B}{C} (S:{B}1{B} FR:{B}1{B}) returned {B}{C}0,04Inferno's flag{B}{C}"},
    {"flag_returned_by_timeout",
     {},
     "LOG: team 1 flag returned (timeout)",
     "{B}{C}0,02Storm's flag{B}{C} was returned"},
    {"carrier_kill_always_shown",
     {},
     "LOG: Alpha (pl 1/cl 11) killed the enemy flag carrier",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} CK:{B}1{B}) killed the enemy flag carrier",
     [](config::AppSettings& s) { s.flagmessages = false; }},
    {"flag_defend",
     {},
     "LOG: Beta (pl 2/cl 12) defends flag",
     "{B}{C}0,04Beta{B}{C} (S:{B}1{B} FD:{B}1{B}) defends the flag"},
    {"escort",
     {},
     "LOG: Alpha (pl 1/cl 11) receives a bonus for protecting the flag carrier",
     "{B}{C}0,02Alpha{B}{C} (S:{B}1{B} EA:{B}1{B}) receives a bonus for protecting the flag "
     "carrier"},
    {"generator_destroyed",
     {},
     "LOG: Alpha (pl 1/cl 11) destroyed an enemy generator",
     "{B}{C}0,02Alpha{B}{C} (S:{B}2{B} GK:{B}1{B}) destroyed an enemy generator"},
    {"generator_repaired",
     {},
     "LOG: Beta (pl 2/cl 12) repaired a generator",
     "{B}{C}0,04Beta{B}{C} (S:{B}1{B} GR:{B}1{B}) repaired a generator"},
    {"generator_defended",
     {},
     "LOG: Beta (pl 2/cl 12) defends a generator",
     "{B}{C}0,04Beta{B}{C} (S:{B}1{B} GD:{B}1{B}) defends a generator"},
    {"generator_filtered",
     {},
     "LOG: Beta (pl 2/cl 12) defends a generator",
     "",
     [](config::AppSettings& s) { s.generator = false; }},
    {"match_start", {}, "LOG: START MATCH", "{B}Match started.{B}"},
    {"flag_touch_says_nothing", {}, "LOG: Alpha (pl 1/cl 11) touched the enemy flag", ""},
    {"game_over_says_nothing", {}, "LOG: game over", ""},
    {"unparsable_player_is_the_zombie",
     {},
     "LOG: killed by lava",
     "{B}{ Zombie Player }{B}{C} (S:{B}0{B} D:{B}1{B}) took a lava bath"},
};

// The name function makes failures readable, as in is_byte_exact/lava. Googletest needs these
// names to be unique and made of letters, digits and underscores, so the name of a new case must
// be too.
INSTANTIATE_TEST_SUITE_P(Table, Announcement, testing::ValuesIn(kAnnouncements),
                         [](const auto& info) { return std::string(info.param.name); });

// One line of each report check box's kind; every line here is announced while its box is on.
struct ReportLine {
  // A pointer to member lets one value serve twice: to switch the box off in a settings object and
  // to tell whether two rows belong to the same box.
  bool config::AppSettings::*box;
  const char* line;
};

// All rows are parsed one after another in the same match, so none may silence or alter a later
// one. No row takes a flag, because the death of a carrier is announced whatever the boxes say,
// and no two chat rows are alike, because a repeated chat line is held back. The turret kill
// belongs to envkills although a player made it.
const ReportLine kReportLines[] = {
    {&config::AppSettings::enemykills,
     "LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc"},
    {&config::AppSettings::teamkills,
     "LOG: Beta (pl 2/cl 12) teamkilled by Gamma (pl 3/cl 13) using mortar"},
    {&config::AppSettings::envkills, "LOG: Alpha (pl 1/cl 11) killed by lava"},
    {&config::AppSettings::envkills, "LOG: Beta (pl 2/cl 12) turret-killed by Alpha (pl 1/cl 11)"},
    {&config::AppSettings::selfkills, "LOG: Alpha (pl 1/cl 11) killed self (disc)"},
    {&config::AppSettings::teamchanges, "LOG: Delta (pl 4/cl 14) joined team 2"},
    {&config::AppSettings::publicchatter, "LOG: Alpha (pl 1/cl 11) say: gg all"},
    {&config::AppSettings::teamchatter, "LOG: Beta (pl 2/cl 12) say_team: cover me"},
    {&config::AppSettings::wavchatter, "LOG: Alpha (pl 1/cl 11) say_canned_all: Bye!~wgbye"},
    {&config::AppSettings::generator, "LOG: Beta (pl 2/cl 12) defends a generator"},
    {&config::AppSettings::flagmessages, "LOG: Beta (pl 2/cl 12) defends flag"},
};

// Names the one box that is switched off for a run.
struct ReportBoxCase {
  const char* name;
  bool config::AppSettings::*box;
};

class ReportBox : public Match, public testing::WithParamInterface<ReportBoxCase> {};

// A handler that reads another kind's box is caught both ways: its own line stays loud when its
// box is off, or another kind's line goes quiet.
TEST_P(ReportBox, off_silences_its_own_kind_only) {
  // The member access binds tighter than .*, so this reads settings.*(GetParam().box). The box
  // goes off after the setup's joins, and all others keep their defaults, which must be on for the
  // loud rows to pass.
  settings.*GetParam().box = false;
  // With envkills off, for example, the lava and turret rows must give empty text and the other
  // nine must not.
  for (const ReportLine& row : kReportLines) {
    // Adds the log line to any failure inside the loop, since the test's name tells only the box.
    SCOPED_TRACE(row.line);
    if (row.box == GetParam().box) {
      EXPECT_EQ(parse(row.line), "");
    } else {
      EXPECT_NE(parse(row.line), "");
    }
  }
}

// Holds each box used in kReportLines once. A new report kind needs a row in both tables: without
// one here its box is never switched off, and without one there no line has to fall silent.
const ReportBoxCase kReportBoxes[] = {
    {"enemy_kills", &config::AppSettings::enemykills},
    {"team_kills", &config::AppSettings::teamkills},
    {"env_kills", &config::AppSettings::envkills},
    {"self_kills", &config::AppSettings::selfkills},
    {"team_changes", &config::AppSettings::teamchanges},
    {"public_chatter", &config::AppSettings::publicchatter},
    {"team_chatter", &config::AppSettings::teamchatter},
    {"wav_chatter", &config::AppSettings::wavchatter},
    {"generator", &config::AppSettings::generator},
    {"flag_messages", &config::AppSettings::flagmessages},
};

INSTANTIATE_TEST_SUITE_P(Table, ReportBox, testing::ValuesIn(kReportBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

// A counter an event raises, as the player's row in its team grid shows it.
struct GridCase {
  const char* name;
  std::string line;
  // The team of the player whose counter rises, who need not be the one named first in the line: a
  // turret kill by Alpha is looked up in team 1, although the line starts with Beta of team 2.
  int team;
  // Counted from 0, which is the name; 1 to 3 are the total, offence and defence, and the event
  // counters start at 4.
  int column;
  std::string value;
};

class GridRow : public Match, public testing::WithParamInterface<GridCase> {};

// The rows follow every event, also when no report check box lets it be announced.
TEST_P(GridRow, shows_the_counter_that_the_event_raised) {
  // Switching off the boxes of all the events in the table shows that a counter is raised and its
  // row rewritten before, and regardless of, the decision to announce.
  for (bool config::AppSettings::*box :
       {&config::AppSettings::enemykills, &config::AppSettings::teamkills,
        &config::AppSettings::selfkills, &config::AppSettings::envkills,
        &config::AppSettings::generator, &config::AppSettings::flagmessages}) {
    settings.*box = false;
  }
  parse(GetParam().line);
  // Row 0 is the header. Each team has a single player here, so row 1 is Alpha in the team 1 grid
  // and Beta in the team 2 grid.
  const PlayerGrid& grid = GetParam().team == 1 ? log.grids.GridBlue : log.grids.GridRed;
  EXPECT_EQ(grid.cell(1, GetParam().column), GetParam().value);
}

// Covers the counter columns 4 and 6 to 16. Column 5, the plain kills, is checked by
// a_filtered_kill_still_counts.
const GridCase kGridRows[] = {
    {"capture", "LOG: Alpha (pl 1/cl 11) capped team 1 flag", 1, 4, "1"},
    {"turret_kill", "LOG: Beta (pl 2/cl 12) turret-killed by Alpha (pl 1/cl 11)", 1, 6, "1"},
    {"lava", "LOG: Alpha (pl 1/cl 11) killed by lava", 1, 7, "1"},
    {"team_kill", "LOG: Beta (pl 2/cl 12) teamkilled by Alpha (pl 1/cl 11) using disc", 1, 8, "1"},
    {"suicide", "LOG: Alpha (pl 1/cl 11) killed self (disc)", 1, 9, "1"},
    {"escort", "LOG: Alpha (pl 1/cl 11) receives a bonus for protecting the flag carrier", 1, 10,
     "1"},
    {"carrier_kill", "LOG: Alpha (pl 1/cl 11) killed the enemy flag carrier", 1, 11, "1"},
    {"flag_return", "LOG: Beta (pl 2/cl 12) returned team 2 flag", 2, 12, "1"},
    {"flag_defend", "LOG: Beta (pl 2/cl 12) defends flag", 2, 13, "1"},
    {"generator_defend", "LOG: Beta (pl 2/cl 12) defends a generator", 2, 14, "1"},
    {"generator_repair", "LOG: Beta (pl 2/cl 12) repaired a generator", 2, 15, "1"},
    {"generator_destroy", "LOG: Alpha (pl 1/cl 11) destroyed an enemy generator", 1, 16, "1"},
};

INSTANTIATE_TEST_SUITE_P(Table, GridRow, testing::ValuesIn(kGridRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row that its handler treats apart, wherever it stands in the table, has the effect its
// role names, for a player of its own.
TEST_F(Match, rows_set_apart_by_their_role_are_handled_as_such) {
  // Counts the rows really tried, so that a table in which no row had a special role could not
  // pass by doing nothing.
  int checked = 0;
  for (std::size_t row = 0; row < kEventRows.size(); ++row) {
    const EventRow& r = kEventRows[row];
    if (r.role == EventRole::Plain) continue;
    // Starting at 100 keeps the ids apart from 11 and 12 of the setup, and adding the row number
    // keeps them apart from each other.
    const std::string clientId = std::to_string(100 + row);
    // Row 7 gives "LOG: P107 (pl 9/cl 107)". The event's own pattern is appended to this, which
    // makes a complete log line without repeating the table's wording here.
    const std::string reference = "LOG: P" + clientId + " (pl 9/cl " + clientId + ")";
    // A pattern that starts with ")" closes the reference itself.
    const std::string line =
        (r.pattern.starts_with(")") ? reference.substr(0, reference.size() - 1) : reference) +
        std::string(r.pattern);
    // The join uses the whole reference with its closing bracket, whatever the pattern under test
    // starts with.
    parse(reference + " joined team 2");
    // Asserted before the event, so that an entry already in team 0 could not make the observer
    // check pass.
    ASSERT_EQ(player(clientId).Team, "2");
    // Taken after the join, since the join itself adds a player.
    const int before = log.players.DaddlerCount();
    // A copy, because player() refers to the entry that the vehicle kill is about to change.
    const std::int32_t driverKills = player("11").Kills;
    switch (r.role) {
      case EventRole::VehicleKill:
        // This pattern ends where the driver's client id follows, so "11" makes Alpha the driver
        // and the new player the victim.
        parse(line + "11");
        EXPECT_EQ(player("11").Kills, driverKills + 1) << line;
        EXPECT_EQ(player(clientId).Deaths, 1) << line;
        break;
      case EventRole::ToObservers:
        parse(line);
        EXPECT_EQ(player(clientId).Team, "0") << line;
        break;
      case EventRole::Disconnect:
        parse(line);
        EXPECT_EQ(log.players.DaddlerCount(), before - 1) << line;
        break;
      case EventRole::ToTeam:
        // The player was put into team 2 above. Going to the observers first makes sure that the
        // team found afterwards comes from the tested row, even where that row also leads to team
        // 2.
        parse(reference + " has gone to observer mode");
        parse(line);
        EXPECT_EQ(player(clientId).Team, std::to_string(r.team)) << line;
        break;
      // Plain rows were skipped at the top of the loop; the case is listed so that the switch
      // names this role too.
      case EventRole::Plain: break;
    }
    ++checked;
  }
  // The number of rows with a role other than Plain. It has to be raised when such a row is added
  // to kEventRows.
  EXPECT_EQ(checked, 7);
}

// The filter decides only about the text. The killer's and the victim's entries change, and so do
// their grid rows, in column 5 for kills and column 7 for deaths.
TEST_F(Match, a_filtered_kill_still_counts) {
  settings.enemykills = false;
  EXPECT_EQ(parse("LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc"), "");
  EXPECT_EQ(player("11").Kills, 1);
  EXPECT_EQ(player("12").Deaths, 1);
  EXPECT_EQ(log.grids.GridBlue.cell(1, 5), "1");
  EXPECT_EQ(log.grids.GridRed.cell(1, 7), "1");
}

// Tries both sides of the limit: 2999 ms after the first take the repeat is held back, and exactly
// 3000 ms after Gamma's take his next one is announced. The guard belongs to the player, so Gamma
// is heard while Alpha is still held back.
TEST_F(Match, the_flag_guard_holds_back_a_repeat_for_three_seconds) {
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) took team 2 flag"), "");
  clock.advance(2999);
  EXPECT_EQ(parse("LOG: Alpha (pl 1/cl 11) took team 2 flag"), "");
  EXPECT_NE(parse("LOG: Gamma (pl 3/cl 13) took team 2 flag"), "");  // another player
  clock.advance(3000);
  EXPECT_NE(parse("LOG: Gamma (pl 3/cl 13) took team 2 flag"), "");
}

TEST_F(Match, the_flag_guard_holds_back_a_repeated_drop_for_three_seconds) {
  parse("LOG: Alpha (pl 1/cl 11) took team 2 flag");
  // No time has passed since the take, yet the drop is announced: a take does not hold back the
  // same player's drop.
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) dropped team 2 flag"), "");
  clock.advance(3000);
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) dropped team 2 flag"), "");
  // This counts from the second drop at 3000 ms, not from the first at 0 ms. At 5999 ms the line
  // is therefore 2999 ms late and still held back.
  clock.advance(2999);
  EXPECT_EQ(parse("LOG: Alpha (pl 1/cl 11) dropped team 2 flag"), "");
  EXPECT_NE(parse("LOG: Gamma (pl 3/cl 13) dropped team 2 flag"), "");  // another player
}

// The text of a lava death shows whether Alpha was carrying: if he was, the drop is announced in
// front of the death. The test walks through each way of losing the flag and looks for that
// prefix.
TEST_F(Match, a_flag_is_carried_from_its_take_until_a_drop_a_death_or_a_capture) {
  const std::string take = "LOG: Alpha (pl 1/cl 11) took team 2 flag";
  const std::string drop = "LOG: Alpha (pl 1/cl 11) dropped team 2 flag";
  // Ends with a full stop and a space because the death text follows it in the same announcement.
  const std::string dropText =
      ircText("{B}{C}0,02Alpha{B}{C} has dropped {B}{C}0,04Inferno's flag{B}{C}. ");
  const auto killed = [&] { return parse("LOG: Alpha (pl 1/cl 11) killed by lava"); };
  parse(take);
  parse(drop);
  EXPECT_FALSE(killed().starts_with(dropText));
  EXPECT_EQ(parse(take), "");  // a retake within three seconds is not said, yet it counts
  // Puts the earlier drop out of the guard's reach. The silence after the next drop line can then
  // come only from the drop that the death has just announced.
  clock.advance(3000);
  EXPECT_TRUE(killed().starts_with(dropText));
  EXPECT_EQ(parse(drop), "");  // the drop line that follows the death is not said again
  parse(take);
  parse("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  EXPECT_FALSE(killed().starts_with(dropText));
  // The take before the capture happened at this same clock time and would normally hold this one
  // back, so the capture must have cleared the guard.
  EXPECT_NE(parse(take), "");  // after a capture the next take is said at once
}

// A take is proof of the taker's side: whoever takes team 2's flag plays for team 1, and the other
// way round. Alpha comes back from the observers and Gamma was not known at all. Gamma stands in
// row 2 because Beta already has row 1, and the observers' grid is left with its blank row.
TEST_F(Match, a_flag_taker_is_moved_into_the_carrying_team) {
  parse("LOG: Alpha (pl 1/cl 11) has gone to observer mode");
  parse("LOG: Alpha (pl 1/cl 11) took team 2 flag");
  parse("LOG: Gamma (pl 3/cl 13) took team 1 flag");
  EXPECT_EQ(log.grids.GridBlue.cell(1, 0), "Alpha");
  EXPECT_EQ(log.grids.GridRed.cell(2, 0), "Gamma");
  EXPECT_EQ(log.grids.GridNoTeam.cell(1, 0), "");
}

TEST_F(Match, a_killed_carrier_drops_the_flag_whatever_the_filters) {
  settings.enemykills = false;
  parse("LOG: Beta (pl 2/cl 12) took team 1 flag");
  // Blue means the flag of team 1, not the carrier's side: Beta of team 2 is carrying it. The
  // carrier is kept as a client id, whereas the dropper below is kept as a name.
  EXPECT_EQ(log.match.BlueFlagCarrier, "12");
  EXPECT_EQ(
      parse("LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc"),
      ircText(
          "{B}{C}0,04Beta{B}{C} has dropped {B}{C}0,02Storm's flag{B}{C}. {B}{C}0,02Alpha{B}{C} "
          "(S:{B}1{B} K:{B}1{B}) killed {B}{C}0,04Beta{B}{C} (S:{B}0{B} D:{B}1{B}) with a "
          "spinfusor"));
  EXPECT_EQ(log.match.BlueFlagCarrier, "");
  EXPECT_EQ(log.match.BlueFlagDropper, "Beta");
  EXPECT_TRUE(log.timers.TimerBlueFlag->isRunning());
}

// With joinsdisc off a departure is normally silent. Here the drop has to be told, and the
// departure is told along with it in one announcement.
TEST_F(Match, a_leaving_carrier_drops_the_flag) {
  settings.joinsdisc = false;
  parse("LOG: Alpha (pl 1/cl 11) took team 2 flag");
  EXPECT_EQ(parse("LOG: Alpha (pl 1/cl 11) dropped"),
            ircText("{B}{C}0,02Alpha{B}{C} has dropped {B}{C}0,04Inferno's flag{B}{C}. "
                    "{B}{C}0,02Alpha{C}{B} disconnected (P:{B}1{B})"));
}

// The line names no player and no flag has been taken, so the empty carrier must not be matched
// with the unidentified victim. A wrong match would put a drop in front of the text and fill in
// the dropper.
TEST_F(Match, a_death_without_a_carried_flag_drops_nothing) {
  EXPECT_EQ(parse("LOG: killed by lava"),
            ircText("{B}{ Zombie Player }{B}{C} (S:{B}0{B} D:{B}1{B}) took a lava bath"));
  EXPECT_EQ(log.match.RedFlagDropper, "");
}

// The clock stands still, so only the sequence matters. The same line directly after itself is
// held back; once Beta has spoken in between, Alpha's "hi" is announced again.
TEST_F(Match, a_repeated_chat_line_is_said_once) {
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) say: hi"), "");
  EXPECT_EQ(parse("LOG: Alpha (pl 1/cl 11) say: hi"), "");
  EXPECT_NE(parse("LOG: Beta (pl 2/cl 12) say: yo"), "");
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) say: hi"), "");
}

// The connect line gives an id and an address but no name, and the address is stored without its
// port. The first log line with that id fills in the name of the same entry. Had it added a second
// entry, the count after the departure would be 3 and not 2.
TEST_F(Match, connects_and_names_the_client_at_its_first_line) {
  parse("CADD: 1401 IP:10.0.0.5:28000");
  parse("LOG: Delta (pl 4/cl 1401) say: hello");
  EXPECT_EQ(player("1401").Name, "Delta");
  EXPECT_EQ(player("1401").IP, "10.0.0.5");
  parse("CDROP: 1401 IP:10.0.0.5:28000");
  EXPECT_EQ(log.players.DaddlerCount(), 2);
}

// The period in question lasts as long as the statistics timer runs, and the clock is never
// advanced here. During it a departure is silent, while a team switch follows the selfkills box
// and not teamchanges.
TEST_F(Match, final_statistics_hold_back_leaves_but_not_self_kill_switches) {
  parse("LOG: game over");
  ASSERT_TRUE(log.timers.OutputStatString->isRunning());
  EXPECT_EQ(parse("LOG: Beta (pl 2/cl 12) dropped"), "");
  settings.selfkills = false;
  EXPECT_EQ(parse("LOG: Alpha (pl 1/cl 11) switched to team 2"), "");
  settings.selfkills = true;
  EXPECT_NE(parse("LOG: Alpha (pl 1/cl 11) switched to team 1"), "");
}

TEST_F(Match, game_over_then_mission_load_builds_the_final_lines_once) {
  // The setup's players are benched by this load, so Beta has to join again. Alpha needs no join,
  // since his capture moves him into team 1.
  parse("LOADING MISSION: Katabatic");  // ends the match before: everybody watches
  log.server.MissionType = "CTF";
  parse("LOG: Beta (pl 2/cl 12) joined team 2");
  parse("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  parse("LOG: Alpha (pl 1/cl 11) touched the enemy flag");
  parse("LOG: Beta (pl 2/cl 12) touched the enemy flag");
  parse("LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc");
  parse("LOG: game over");
  // A copy, to be compared after the next mission load. Seven lines: score, separator, header,
  // Alpha, separator, Beta, separator.
  const std::vector<std::string> lines = log.match.StatLines;
  ASSERT_EQ(lines.size(), 7u);
  // Storm's capture and touch together give 101, and Inferno's single touch gives 1.
  EXPECT_EQ(lines[0], ircText("{B}Final Score Katabatic (CTF){B}: {C}0,02Storm{C} {B}101{B} - "
                              "{C}0,04Inferno{C} {B}1{B}"));
  EXPECT_EQ(lines[1],
            ircText("{C}0,01------------------------------|---|---|---|---|---|---|---|---|"
                    "---|---|---|---|---|---|---|---|{C}"));
  EXPECT_EQ(lines[2],
            ircText("{C}0,01NAME__________________________|TOT|OFF|DEF|CAP|_K_|_TU|_D_|_TK|"
                    "_SK|_EA|_CK|_FR|_FD|_GD|_GR|_GK|{C}"));
  // The name is filled up to 30 places with underscores and each number to 3, so a 4 becomes "__4"
  // and stands under its heading.
  EXPECT_EQ(lines[3],
            ircText("{C}0,02Alpha_________________________|__4|__4|__0|__1|__1|__0|__0|__0|"
                    "__0|__0|__0|__0|__0|__0|__0|__0|{C}"));
  EXPECT_EQ(lines[5],
            ircText("{C}0,04Beta__________________________|__0|__0|__0|__0|__0|__0|__1|__0|"
                    "__0|__0|__0|__0|__0|__0|__0|__0|{C}"));
  EXPECT_EQ(lines[4], lines[1]);
  EXPECT_EQ(lines[6], lines[1]);
  // Counters are zeroed and humans benched.
  EXPECT_EQ(player("11").Kills, 0);
  EXPECT_EQ(player("11").Team, "0");

  // The counters are already zero, so building the lines again at this point would replace the
  // real results with zeros.
  parse("LOADING MISSION: Frostclaw");
  EXPECT_EQ(log.match.StatLines, lines);
  // The result is filed under the mission that was played, although the server's mission name has
  // moved on to Frostclaw.
  EXPECT_EQ(log.match.LastResult, "Katabatic: Storm 101 - Inferno 1");
  EXPECT_EQ(log.server.MissionName, "Frostclaw");
  EXPECT_EQ(log.match.teamScore(1), 0);
  // One query for each of the two loads; the end of the game asks for none.
  EXPECT_EQ(missionQueries, 2);
  EXPECT_TRUE(log.timers.MapChanged->isRunning());
}

// Servers can change the mission without a "game over" line. The load must then do that work
// itself, and in the right order: write the final lines while the counters still hold the match,
// then zero them and bench the players.
TEST_F(Match, a_mission_load_without_game_over_ends_the_match) {
  parse("LOG: Beta (pl 2/cl 12) killed by Alpha (pl 1/cl 11) using disc");
  parse("LOADING MISSION: Frostclaw");
  ASSERT_EQ(log.match.StatLines.size(), 7u);
  // The first five columns are total, offence, defence, captures and kills, so Alpha's one kill
  // shows in the first, second and fifth.
  EXPECT_TRUE(log.match.StatLines[3].find("|__1|__1|__0|__0|__1|") != std::string::npos)
      << log.match.StatLines[3];
  EXPECT_EQ(player("11").Kills, 0);
  EXPECT_EQ(player("12").Deaths, 0);
  EXPECT_EQ(player("11").Team, "0");
}

// The fields are set directly, so the offence is printed as given and not worked out from the
// other counters. One digit gets two underscores, two digits get one, three fit exactly, and 1234
// or -518 widen their column, since cutting them would print a wrong number.
TEST_F(Match, final_lines_pad_numbers_to_three_and_let_wider_ones_through) {
  DaddlerType& alpha = log.players.entry(1);
  alpha.Kills = 1234;
  alpha.Deaths = 7;
  alpha.TeamKillCount = 2000;
  alpha.Suicides = 45;
  alpha.Captures = 100;
  alpha.Offense = -518;
  parse("LOG: game over");
  EXPECT_EQ(log.match.StatLines[3],
            ircText("{C}0,02Alpha_________________________|-518|-518|__0|100|1234|__0|__7|"
                    "2000|_45|__0|__0|__0|__0|__0|__0|__0|{C}"));
}

// No separator and no header are written when there is nobody to list.
TEST_F(Match, with_no_players_the_final_lines_are_the_score_alone) {
  log.players.ResetDaddlers(true);
  parse("LOG: game over");
  ASSERT_EQ(log.match.StatLines.size(), 1u);
}

// Each team's block is closed by a separator even when the team is empty, so the line of team 2
// follows directly on that of team 1. This is the case between no table at all and a full one.
TEST_F(Match, a_single_player_gets_the_whole_table) {
  log.players.ResetDaddlers(true);
  parse("LOG: Alpha (pl 1/cl 11) joined team 1");
  parse("LOG: game over");
  const std::vector<std::string>& lines = log.match.StatLines;
  ASSERT_EQ(lines.size(), 6u);  // score, separator, header, Alpha, two separators
  EXPECT_TRUE(lines[3].starts_with(ircText("{C}0,02Alpha_")));
}

// The table holds 255 entries. Alpha and Beta take two, so the first 253 of the 300 joins get in
// and the other 47 find no room. With Alpha that makes 254 lines for team 1.
TEST_F(Match, final_lines_cut_long_names_and_hold_every_player) {
  for (int i = 0; i < 300; ++i) {
    parse("LOG: A very long player name of forty chars " + std::to_string(i) + " (pl 1/cl " +
          std::to_string(100 + i) + ") joined team 1");
  }
  parse("LOG: game over");
  const std::vector<std::string>& lines = log.match.StatLines;
  // Score, separator, header, 254 of team 1, separator, Beta, separator: the table is full.
  EXPECT_EQ(lines.size(), 3u + 254u + 3u);
  // The 36 bytes are one colour byte, "0,02", 30 places of name and the bar. Spaces in the name
  // are written as underscores, and Alpha has the line before this one.
  EXPECT_EQ(lines[4].substr(0, 36), ircText("{C}0,02A_very_long_player_name_of_for|"));
}

// "é" is the two bytes C3 A9: cut at 30 bytes the first name would end inside one, and padded
// by bytes the second would stand two places short. A Latin-1 name stays bytes.
TEST_F(Match, final_lines_cut_and_pad_utf8_names_by_letters) {
  log.players.ResetDaddlers(true);
  // 32 letters in 34 bytes. The cut keeps 30 letters, the 29 a's and the first é, which take 31
  // bytes.
  const std::string longName = std::string(29, 'a') + "\xc3\xa9\xc3\xa9z";
  parse("LOG: " + longName + " (pl 1/cl 11) joined team 1");
  parse("LOG: J\xc3\xa9r\xc3\xb4me (pl 2/cl 12) joined team 1");
  // The lone byte E9 followed by "m" is not valid UTF-8, so this name is counted by bytes: 4, and
  // 26 underscores after it.
  parse("LOG: R\xe9my (pl 3/cl 13) joined team 1");
  parse("LOG: game over");
  const std::vector<std::string>& lines = log.match.StatLines;
  ASSERT_EQ(lines.size(), 8u);
  std::vector<std::string> names;
  for (std::size_t i = 3; i < 6; ++i) {
    const std::string& line = lines[i];
    const std::size_t bar = line.find('|');
    // Name and numbers are split at the first bar, so that the names can be checked together and
    // the rest of each line can be compared with sixteen zeros.
    names.push_back(line.substr(0, bar));
    EXPECT_EQ(line.substr(bar),
              "|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|__0|\x03");
  }
  // The three totals are equal, and the order of such players is not what is tested here, so the
  // names are compared as a sorted list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{
                       ircText("{C}0,02J\xc3\xa9r\xc3\xb4me") + std::string(24, '_'),
                       ircText("{C}0,02R\xe9my") + std::string(26, '_'),
                       ircText("{C}0,02" + std::string(29, 'a') + "\xc3\xa9"),
                   }));
}

TEST_F(Match, a_mission_load_plays_its_sound_when_sounds_are_on) {
  // Sounds are off at this point. That the list of cues ends with a single entry shows that this
  // load was not kept for later either.
  parse("LOADING MISSION: Katabatic");
  clock.advance(1000);
  EXPECT_TRUE(cues.empty());
  settings.sounds = true;
  parse("LOADING MISSION: Katabatic");
  // The cue comes 500 ms after the load: nothing at 499, and the one more millisecond below
  // releases it.
  clock.advance(499);
  EXPECT_TRUE(cues.empty());
  clock.advance(1);
  EXPECT_EQ(cues, std::vector<std::string>{ircText("{A}SOUND tfc_Katabatic.wav{A}")});
  log.events.MissionLoaded("");  // a mission reply without a name has no sound
  clock.advance(1000);
  EXPECT_EQ(cues.size(), 1u);
}

// Only one sound can be waiting. The capture at 200 ms replaces the one from 0 ms before it is
// due, and a full second later a single cue has been played, that of team 2.
TEST_F(Match, two_captures_within_half_a_second_play_the_second_sound) {
  settings.sounds = true;
  parse("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  clock.advance(200);
  parse("LOG: Beta (pl 2/cl 12) capped team 2 flag");
  clock.advance(1000);
  EXPECT_EQ(cues, std::vector<std::string>{ircText("{A}SOUND tfc_red_captured.wav{A}")});
}

// The start line is recognised without its "LOG:" prefix too. The 7 stands for minutes left over
// from an earlier match, so the zero must come from the start itself.
TEST_F(Match, start_counts_minutes_from_zero) {
  log.match.MatchMinutes = 7;
  parse("START MATCH");
  EXPECT_EQ(log.match.MatchMinutes, 0);
  EXPECT_TRUE(log.timers.Min->isRunning());
  EXPECT_EQ(log.timers.Min->interval(), 60000);
  parse("LOG: game over");
  EXPECT_FALSE(log.timers.Min->isRunning());
}

TEST_F(Match, a_reset_stops_the_minute_count) {
  parse("START MATCH");
  // Long enough for two intervals of 60000 ms, so the zero expected below has to come from the
  // reset.
  clock.advance(120000);
  log.events.ResetMatch();
  EXPECT_FALSE(log.timers.Min->isRunning());
  EXPECT_EQ(log.match.MatchMinutes, 0);
}

// Exactly one refresh for each event; the running count would show a missing call as well as a
// double one.
TEST_F(Match, captures_and_touches_refresh_the_status_bar) {
  int refreshes = 0;
  log.events.statusChanged = [&] { ++refreshes; };
  parse("LOG: Alpha (pl 1/cl 11) capped team 1 flag");
  EXPECT_EQ(refreshes, 1);
  parse("LOG: Beta (pl 2/cl 12) touched the enemy flag");
  EXPECT_EQ(refreshes, 2);
}

// The point goes to the side of the player who touches, not to the owner of the flag: Beta's touch
// counts for team 2. The flag ScoreChanged is set along with it.
TEST_F(Match, touches_score_for_the_toucher_team) {
  parse("LOG: Beta (pl 2/cl 12) touched the enemy flag");
  EXPECT_EQ(log.match.teamScore(2), 1);
  EXPECT_TRUE(log.match.ScoreChanged);
}

}  // namespace
}  // namespace matchlog
