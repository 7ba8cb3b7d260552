/*
 * Turns recognised console lines into changes of the player table and the match state, and into
 * the announcement to be written. A handler finds its player, raises a counter, has the score
 * recomputed and then builds the text; an empty result means there is nothing to announce.
 * Settings silence the text but not the bookkeeping. Kills and deaths end in deathResult, which
 * also notices that the victim carried a flag. At a map change the final score is built before the
 * match is reset, and the reset comes before the new mission is recorded.
 */
#include "matchlog/match_events.h"

#include <algorithm>

#include "matchlog/event_text.h"
#include "matchlog/statistics_columns.h"

namespace matchlog {
namespace {

// The IRC formatting that announcements are written with, named as the tests spell it: {B}
// switches bold on and off, {C} with two colour numbers starts a colour and alone ends it.
constexpr char kBold[] = "\x02";
// A digit written right after this character would be read as a colour number, so text that
// follows it has to start with something else.
constexpr char kColourEnd[] = "\x03";

// The digits live inside the returned object. Use it within the same expression or keep the
// NumberText itself; a view taken from the temporary would dangle.
NumberText number(std::int32_t value) {
  return NumberText(value);
}

// Any number other than 1 and 2, such as the 0 used for leaving to the observers, gives the
// observer code.
std::string_view teamCode(int team) {
  return team == 1 ? kBlueTeam : team == 2 ? kRedTeam : kObserverTeam;
}

// The colour "{C}0,02" of team 1 or "{C}0,04" of team 2, its players' and its flag's.
std::string_view teamColour(int team) {
  return TeamColor(teamCode(team));
}

// The sum is made in 64 bits, where two 32-bit values cannot overflow, and then held to the 32-bit
// range: 2147483600 + 100 gives 2147483647 rather than a negative score.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(sum);
}

// A final statistics line, written over line: the name in 30 characters, "|%3d" for each
// column and "|", with "_" for every space. Only the name can hold a space of its own; the
// padding is written as "_" at once.
void writeStatisticsLine(std::string& line, std::string_view colour, const DaddlerType& e) {
  line.assign(colour);
  // Marks where the name begins, so that the replacement below leaves the colour prefix alone.
  const std::size_t nameAt = line.size();
  appendLeftAligned(line, e.Name, 30, '_');
  std::replace(line.begin() + static_cast<std::ptrdiff_t>(nameAt), line.end(), ' ', '_');
  for (const StatisticsColumn& column : kStatisticsColumns) {
    line += '|';
    // A value of 7 is written as "__7", which keeps the columns aligned up to three characters.
    appendRightAligned(line, NumberText(column.of(e)), 3, '_');
  }
  appendParts(line, "|", kColourEnd);
}

}  // namespace

// Only references are kept, so the objects passed in have to outlive this one.
MatchEvents::MatchEvents(PlayerTable& players, ServerPicture& server, MatchState& match,
                         MatchTimers& timers, SoundCues& sounds,
                         const config::AppSettings& settings)
    : players_(players),
      server_(server),
      match_(match),
      timers_(timers),
      sounds_(sounds),
      settings_(settings) {}

void MatchEvents::notifyStatus() {
  if (statusChanged) statusChanged();
}

// An index of 0 means that the table does not hold the player yet. After adding, the name is read
// back from the table, so the announcement uses the name stored there. Handlers go on to use the
// index for entry() directly.
NamedPlayer MatchEvents::findOrAdd(std::string_view text) {
  NamedPlayer player = players_.ParsePlayer(text);
  if (player.index == 0) {
    added(player);
    if (player.index > 0) player.Name = players_.entry(player.index).Name;
  }
  return player;
}

void MatchEvents::added(NamedPlayer& player) {
  // A player the table holds is found by ParsePlayer already.
  if (player.index == 0) player.index = players_.DaddlerPosition(player, true);
}

// Both parts of the line are parsed before either player is added, and the victim is added first.
// Unlike findOrAdd, this keeps the names as they were parsed.
MatchEvents::Pair MatchEvents::victimAndKiller(std::string_view line, std::string_view killerText) {
  Pair pair{players_.ParsePlayer(line), players_.ParsePlayer(killerText)};
  added(pair.victim);
  added(pair.killer);
  return pair;
}

std::string_view MatchEvents::deathResult(const PlayerRecord& victim, std::string_view announcement,
                                          bool announce) {
  // The carrier check comes before the setting is looked at, because it also changes the flag
  // state. A dropped flag is therefore announced, together with the death, even when deaths of
  // this kind are switched off.
  const std::string_view dropped = CarrierDropped(victim, announcement);
  if (!dropped.empty()) return dropped;
  return announce ? announcement : std::string_view();
}

// ---- Match-wide operations

void MatchEvents::MissionLoaded(std::string_view name) {
  server_.MissionName = name;
  // Each mission load sets the worth of a capture back to 100, which captured() adds to the team's
  // points.
  match_.CaptureValue = 100;
  // A mission named "Raindance" asks for "tfc_Raindance.wav". Without a name there is no file to
  // ask for.
  if (!name.empty() && settings_.sounds) sounds_.fill(1, joinParts("tfc_", name, ".wav"), 500);
  timers_.MapChanged->setInterval(15000);
  timers_.MapChanged->restart();
  notifyStatus();
}

// Clears what belongs to one match: points, flag players, the last chat line and the minute count.
// The statistics lines, the last result and the player table are left alone, so the finished match
// can still be written out after the reset.
void MatchEvents::ResetMatch() {
  match_.TeamCapturePoints = {};
  match_.TeamTouchPoints = {};
  match_.FinalScoreDone = false;
  match_.ScoreChanged = false;
  for (std::string* text :
       {&match_.RedFlagCarrier, &match_.BlueFlagCarrier, &match_.RedFlagTaker,
        &match_.BlueFlagTaker, &match_.RedFlagDropper, &match_.BlueFlagDropper, &match_.LastChat}) {
    text->clear();
  }
  // The flag timers act as repeat guards in taken and dropped. Left running, they would carry a
  // guard from the old match into the new one.
  timers_.TimerRedFlag->stop();
  timers_.TimerBlueFlag->stop();
  timers_.Min->stop();
  match_.MatchMinutes = 0;
}

// Checks whether the player carried a flag and, if so, puts the drop in front of the given text.
// Carriers are compared by client id, while the dropper is remembered by name, since that is what
// dropped compares. An empty result means the player carried neither flag.
std::string_view MatchEvents::CarrierDropped(const PlayerRecord& player, std::string_view text) {
  // The text may be the announcement itself: the whole is written aside, then takes its place.
  const auto sayBefore = [&](const auto&... parts) {
    assignParts(spare_, parts..., text);
    announcement_.swap(spare_);
    return std::string_view(announcement_);
  };
  // An empty carrier means that nobody holds the flag; without this test a player with an empty id
  // would match it.
  if (!match_.RedFlagCarrier.empty() && match_.RedFlagCarrier == player.ClientId) {
    // The running timer and the dropper's name make dropped keep silent when the console reports
    // the same drop in a line of its own.
    timers_.TimerRedFlag->start();
    match_.RedFlagCarrier.clear();
    match_.RedFlagDropper = player.Name;
    // The red flag is carried by a player of team 1, so the name takes the colour of team 1 and
    // the flag that of team 2.
    return sayBefore(kBold, teamColour(1), player.Name, kBold, kColourEnd, " has dropped ", kBold,
                     teamColour(2), teamName(2), "'s flag", kBold, kColourEnd, ". ");
  }
  if (!match_.BlueFlagCarrier.empty() && match_.BlueFlagCarrier == player.ClientId) {
    timers_.TimerBlueFlag->start();
    match_.BlueFlagCarrier.clear();
    match_.BlueFlagDropper = player.Name;
    return sayBefore(kBold, teamColour(2), player.Name, kBold, kColourEnd, " has dropped ", kBold,
                     teamColour(1), teamName(1), "'s flag", kBold, kColourEnd, ". ");
  }
  return {};
}

void MatchEvents::BuildFinalScore() {
  // Set until ResetMatch clears it, so a match end followed by a map change builds the score once.
  match_.FinalScoreDone = true;
  timers_.Min->stop();
  // The lines are written over those of the last match, keeping their room.
  std::vector<std::string>& lines = match_.StatLines;
  std::size_t written = 0;
  // Hands out the next line to fill. Adding a line can move the others in memory, so a reference
  // from an earlier call must not be used after the next one.
  const auto nextLine = [&]() -> std::string& {
    if (written == lines.size()) lines.emplace_back();
    return lines[written++];
  };
  assignParts(nextLine(), kBold, "Final Score ", server_.MissionName, " (", server_.MissionType,
              ")", kBold, ": ", teamColour(1), teamName(1), kColourEnd, " ", kBold,
              number(match_.teamScore(1)), kBold, " - ", teamColour(2), teamName(2), kColourEnd,
              " ", kBold, number(match_.teamScore(2)), kBold);

  if (players_.DaddlerCount() > 0) {
    // The separator is a literal with 30 dashes for the name and three for each column, so a
    // change to the columns has to be made here as well. The string is split after "\x03" because
    // the digits that follow would otherwise be read as part of the hexadecimal escape.
    constexpr std::string_view separator =
        "\x03"
        "0,01------------------------------|---|---|---|---|---|---|---|---|---|---|---|"
        "---|---|---|---|---|\x03";
    nextLine().assign(separator);
    std::string& header = nextLine();
    header.assign(
        "\x03"
        "0,01NAME__________________________");
    for (const StatisticsColumn& column : kStatisticsColumns) {
      appendParts(header, "|", column.tableCaption);
    }
    appendParts(header, "|", kColourEnd);
    // Sorting can give players new positions, so it has to come before the walks by index below.
    players_.SortDaddlers();
    // One pass over the table for each group, which keeps the sorted order within a group. Entries
    // are counted from 1.
    const auto linesOf = [&](auto inTeam, std::string_view colour) {
      for (int index = 1; index <= players_.DaddlerCount(); ++index) {
        const DaddlerType& e = players_.entry(index);
        if (inTeam(e.Team)) writeStatisticsLine(nextLine(), colour, e);
      }
    };
    linesOf([](const std::string& team) { return team == kBlueTeam; }, kBlueColor);
    nextLine().assign(separator);
    linesOf([](const std::string& team) { return team == kRedTeam; }, kRedColor);
    nextLine().assign(separator);
    // Players without a team are listed with the observers, in no colour.
    linesOf([](const std::string& team) { return team == kObserverTeam || team.empty(); }, "");
  }
  // Drops what remains of a longer list: if the last match had 25 lines and this one wrote 18, the
  // final 7 go.
  lines.resize(written);
  // Output starts again at the first line. While this timer runs, leaveOrSwitch holds back
  // announcements that only the joinsdisc setting asks for.
  match_.StatLinePos = 0;
  timers_.OutputStatString->setInterval(3000);
  timers_.OutputStatString->start();
  if (finalScoreBuilt) finalScoreBuilt();
}

// ---- Kills and deaths

MatchEvents::Duel MatchEvents::duel(int killerIndex, std::int32_t DaddlerType::*killerCounter,
                                    int victimIndex) {
  // Books one kill for both sides. The caller picks the killer's counter by member pointer, so
  // kills, team kills and turret kills share this code, while the victim gets a death in each
  // case.
  DaddlerType& killer = players_.entry(killerIndex);
  DaddlerType& victim = players_.entry(victimIndex);
  const std::string_view killerColor = TeamColor(killer.Team);
  const std::string_view victimColor = TeamColor(victim.Team);
  increment(killer.*killerCounter);
  increment(victim.Deaths);
  // The scores are computed after both counters have gone up, so the announced scores include this
  // kill.
  const ScoreText victimScore = players_.UpdateScore(victimIndex);
  const ScoreText killerScore = players_.UpdateScore(killerIndex);
  players_.EntryChanged(victimIndex);
  players_.EntryChanged(killerIndex);
  return {killerColor, victimColor, killerScore, victimScore};
}

// The killer comes from one of two places: a vehicle row names only the driver, whose entry is
// looked up directly, while other rows hold a second player after the killer marker. The victim is
// added last, once the killer has an index.
std::string_view MatchEvents::kill(const EventLine& line) {
  NamedPlayer victim = players_.ParsePlayer(line.text);
  NamedPlayer killer;
  std::string_view weapon;
  if (line.role() == EventRole::VehicleKill) {
    // The driver is known by the text after "controlled by" and named as the table names it.
    const PlayerRecord driver = vehicleDriverReference(line.text);
    killer.index = players_.DaddlerPosition(driver, true);
    killer.Name = players_.entry(killer.index).Name;
    killer.ClientId = driver.ClientId;
    // weaponPhrase turns this word into "his front bumper".
    weapon = "vehicle";
  } else {
    weapon = weaponWord(line.text);
    killer = findOrAdd(killerText(line.text));
  }
  added(victim);
  // This has to run before the text is built, because the text reads the counters back from the
  // table: a killer with 4 kills is announced with "K:5".
  const Duel d = duel(killer.index, &DaddlerType::Kills, victim.index);
  const std::string_view announcement =
      say(kBold, d.killerColor, killer.Name, kBold, kColourEnd, " (", d.killerScore, " K:", kBold,
          number(players_.entry(killer.index).Kills), kBold, ") killed ", kBold, d.victimColor,
          victim.Name, kBold, kColourEnd, " (", d.victimScore, " D:", kBold,
          number(players_.entry(victim.index).Deaths), kBold, ") with ", weaponPhrase(weapon));
  return deathResult(victim, announcement, settings_.enemykills);
}

// The killer's team kill counter goes up instead of the kill counter, and the words between the
// two names come from the table row.
std::string_view MatchEvents::teamKill(const EventLine& line) {
  const auto [victim, killer] = victimAndKiller(line.text, teamKillerText(line.text));
  const Duel d = duel(killer.index, &DaddlerType::TeamKillCount, victim.index);
  const std::string_view announcement =
      say(kBold, d.killerColor, killer.Name, kColourEnd, kBold, " (", d.killerScore, " TK:", kBold,
          number(players_.entry(killer.index).TeamKillCount), kBold, ")", line.message(), kBold,
          d.victimColor, victim.Name, kColourEnd, kBold, " (", d.victimScore, " D:", kBold,
          number(players_.entry(victim.index).Deaths), kBold, ")");
  return deathResult(victim, announcement, settings_.teamkills);
}

std::string_view MatchEvents::turretKill(const EventLine& line) {
  const auto [victim, killer] = victimAndKiller(line.text, turretKillerText(line.text));
  const Duel d = duel(killer.index, &DaddlerType::TurretKills, victim.index);
  const std::string_view announcement =
      say(kBold, d.killerColor, killer.Name, kBold, kColourEnd, " (", d.killerScore, " TU:", kBold,
          number(players_.entry(killer.index).TurretKills), kBold, ") killed ", kBold,
          d.victimColor, victim.Name, kBold, kColourEnd, " (", d.victimScore, " D:", kBold,
          number(players_.entry(victim.index).Deaths), kBold, ") ", line.message());
  // Turret kills share the envkills setting with deaths by the environment.
  return deathResult(victim, announcement, settings_.envkills);
}

// There is no killer to credit here, so only the player's deaths and score change.
std::string_view MatchEvents::envKill(const EventLine& line) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);
  increment(players_.entry(index).Deaths);
  const ScoreText score = players_.UpdateScore(index);
  players_.EntryChanged(index);
  const std::string_view announcement =
      say(kBold, color, player.Name, kBold, kColourEnd, " (", score, " D:", kBold,
          number(players_.entry(index).Deaths), kBold, ") ", line.message());
  return deathResult(player, announcement, settings_.envkills);
}

std::string_view MatchEvents::death(const EventLine& line) {
  // Leaving to the observers or the server and switching teams are deaths as well.
  const EventRole role = line.role();
  // Rows with another role are treated as suicides.
  const bool leaveOrSwitchRow =
      role == EventRole::ToObservers || role == EventRole::Disconnect || role == EventRole::ToTeam;
  return leaveOrSwitchRow ? leaveOrSwitch(line) : suicide(line);
}

std::string_view MatchEvents::suicide(const EventLine& line) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);
  // A suicide has its own counter; the player's deaths stay as they are.
  increment(players_.entry(index).Suicides);
  const ScoreText score = players_.UpdateScore(index);
  players_.EntryChanged(index);
  const std::string_view announcement =
      say(kBold, color, player.Name, kColourEnd, kBold, " (", score, " SK:", kBold,
          number(players_.entry(index).Suicides), kBold, ") suicides with ",
          suicideMeans(line.text));
  return deathResult(player, announcement, settings_.selfkills);
}

// ---- Joins, leaves, team changes, chat

std::string_view MatchEvents::leaveOrSwitch(const EventLine& line) {
  // Handles three ways out of a team: leaving the server, going to the observers and switching
  // sides. All end in deathResult, so a flag the player carried is recorded as dropped.
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);  // the team being left
  const bool quiet = timers_.OutputStatString->isRunning();
  std::string_view announcement;
  bool announce = false;
  if (line.role() == EventRole::Disconnect) {
    // The player is removed before the count is read, so "P:" shows how many remain. The entry
    // must not be used by its index after this.
    players_.DropDaddler(player);
    announcement = say(kBold, color, player.Name, kColourEnd, kBold, " ", line.message(),
                       " (P:", kBold, number(players_.DaddlerCount()), kBold, ")");
    announce = settings_.joinsdisc && !quiet;
  } else {
    const bool toObserver = line.role() == EventRole::ToObservers;
    // Observer rows have no team number of their own to use, so 0 stands in and teamCode turns it
    // into the observer code.
    const int team = toObserver ? 0 : line.team();
    players_.TeamChanged(player, teamCode(team));
    announcement = toObserver ? say(kBold, color, player.Name, kColourEnd, kBold, " ",
                                    line.message())
                              : say(kBold, color, player.Name, kColourEnd, kBold, " ",
                                    fillMessage(line.message(), teamName(team)));
    // A move between teams counts as a self-kill as well, so the selfkills setting announces it
    // even while statistics are being written.
    announce = settings_.selfkills || (settings_.joinsdisc && !quiet);
  }
  return deathResult(player, announcement, announce);
}

std::string_view MatchEvents::gameEntered(const EventLine& line) {
  const PlayerRecord client = connectReference(line.text);
  // The client enters the table before its name is known, under the placeholder name. This happens
  // even when joins are not announced, and "P:" already counts the newcomer.
  players_.DaddlerPosition(client, true);
  if (!settings_.joinsdisc) return {};
  return say(kBold, "Client ", client.ClientId, kBold, " ", line.message(), " (P:", kBold,
             number(players_.DaddlerCount()), kBold, ")");
}

std::string_view MatchEvents::cDrop(const EventLine& line) {
  // Nothing is announced here; the line only takes the client out of the table.
  players_.DropDaddler(dropReference(line.text));
  return {};
}

std::string_view MatchEvents::teamJoin(const EventLine& line) {
  const PlayerRecord player = players_.ParsePlayer(line.text);
  const int team = line.team();
  // The table is brought up to date before the setting is checked, because later announcements
  // take their colour from the stored team.
  players_.TeamChanged(player, teamCode(team));
  if (!settings_.teamchanges) return {};
  return say(kBold, player.Name, kBold, " joined ", kBold,
             fillMessage(line.message(), teamName(team)), kColourEnd, kBold, " (P:", kBold,
             number(players_.DaddlerCount()), kBold, ")");
}

// Decides whether a chat line is passed on, then filters repeats. Public and team chat share the
// same last line.
std::string_view MatchEvents::chat(const EventLine& line, bool team) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);
  const bool canned = line.pattern().find("_canned_") != std::string_view::npos;
  const std::string_view said = chatText(line.text, line.pattern());
  // Lines with a web link are held back whatever the settings say, in upper or lower case.
  const bool link = containsIgnoringCase(said, "www") || containsIgnoringCase(said, "http");
  bool announce;
  if (team) {
    // A canned team line needs both settings, whereas a canned public line depends on wavchatter
    // alone and ignores publicchatter.
    announce = settings_.teamchatter && !link && (!canned || settings_.wavchatter);
  } else {
    announce = !link && (canned ? settings_.wavchatter : settings_.publicchatter);
  }
  if (!announce) return {};
  const std::string_view announcement =
      say(kBold, color, player.Name, kBold, kColourEnd, " ", line.message(), kBold, ":", kBold, " ",
          said);
  // Compared before the new text is stored. The name is part of the text, so the same words from
  // another player are announced. Lines stopped above do not reach this point and leave the last
  // line unchanged.
  const bool repeated = announcement == match_.LastChat;
  match_.LastChat = announcement;
  return repeated ? std::string_view() : announcement;
}

std::string_view MatchEvents::chatter(const EventLine& line) {
  return chat(line, false);
}

std::string_view MatchEvents::teamChatter(const EventLine& line) {
  return chat(line, true);
}

// ---- Flags, generators, the match

std::string_view MatchEvents::taken(const EventLine& line, bool redFlag) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  // A flag is carried by the other side, so whoever takes the red one must be in the blue team. A
  // different team in the table is corrected.
  const std::string_view carrierTeam = redFlag ? kBlueTeam : kRedTeam;
  if (players_.entry(index).Team != carrierTeam) players_.TeamChanged(player, carrierTeam);
  std::string& carrier = redFlag ? match_.RedFlagCarrier : match_.BlueFlagCarrier;
  std::string& taker = redFlag ? match_.RedFlagTaker : match_.BlueFlagTaker;
  platform::Timer& guard = redFlag ? *timers_.TimerRedFlag : *timers_.TimerBlueFlag;
  // The carrier is stored before the repeat check, so a silent pick-up still counts when that
  // player dies.
  carrier = player.ClientId;
  // The taker's name outlasts a drop, so a player who drops the flag and picks it up again while
  // the timer runs is not announced twice.
  if (player.Name == taker && guard.isRunning()) return {};
  std::string_view result;
  if (settings_.flagmessages) {
    result = say(kBold, teamColour(redFlag ? 1 : 2), player.Name, kColourEnd, kBold, " has taken ",
                 fillMessage(line.message(), teamName(redFlag ? 2 : 1)));
  }
  // Taker and timer are set even when flag messages are off, which keeps the guard working if the
  // setting is switched on later.
  taker = player.Name;
  guard.start();
  return result;
}

std::string_view MatchEvents::redTaken(const EventLine& line) {
  return taken(line, true);
}

std::string_view MatchEvents::blueTaken(const EventLine& line) {
  return taken(line, false);
}

std::string_view MatchEvents::dropped(const EventLine& line, bool redFlag) {
  const PlayerRecord player = players_.ParsePlayer(line.text);
  std::string& dropper = redFlag ? match_.RedFlagDropper : match_.BlueFlagDropper;
  platform::Timer& guard = redFlag ? *timers_.TimerRedFlag : *timers_.TimerBlueFlag;
  (redFlag ? match_.RedFlagCarrier : match_.BlueFlagCarrier).clear();
  // Silences a drop already reported, either by an earlier line like this or by CarrierDropped
  // when the carrier died.
  if (player.Name == dropper && guard.isRunning()) return {};
  std::string_view result;
  if (settings_.flagmessages) {
    result = say(kBold, teamColour(redFlag ? 1 : 2), player.Name, kColourEnd, kBold,
                 " has dropped ", fillMessage(line.message(), teamName(redFlag ? 2 : 1)));
  }
  dropper = player.Name;
  guard.start();
  return result;
}

std::string_view MatchEvents::redDropped(const EventLine& line) {
  return dropped(line, true);
}

std::string_view MatchEvents::blueDropped(const EventLine& line) {
  return dropped(line, false);
}

// Credits a capture to the side that took the flag: the red flag scores for team 1, the blue one
// for team 2. The flag's carrier, taker and dropper are cleared and its timer is stopped, so the
// next pick-up is announced even if the same player makes it.
std::string_view MatchEvents::captured(const EventLine& line, bool redFlag) {
  const int team = redFlag ? 1 : 2;
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  if (players_.entry(index).Team != teamCode(team)) players_.TeamChanged(player, teamCode(team));
  match_.TeamCapturePoints[team] =
      saturatingAdd(match_.TeamCapturePoints[team], match_.CaptureValue);
  // Called once the points are in place, so a listener that reads the match sees the new score.
  notifyStatus();
  increment(players_.entry(index).Captures);
  players_.UpdateScore(index);
  players_.EntryChanged(index);
  (redFlag ? match_.RedFlagCarrier : match_.BlueFlagCarrier).clear();
  (redFlag ? match_.RedFlagTaker : match_.BlueFlagTaker).clear();
  (redFlag ? match_.RedFlagDropper : match_.BlueFlagDropper).clear();
  (redFlag ? timers_.TimerRedFlag : timers_.TimerBlueFlag)->stop();
  match_.ScoreChanged = true;
  const std::int32_t captures = players_.entry(index).Captures;
  // The count already includes this capture: 1 gives "for the first time.", 3 gives "3 times."
  const std::string times = captures >= 2 ? joinParts(kBold, number(captures), kBold, " times.")
                                          : joinParts("for the ", kBold, "first", kBold, " time.");
  if (settings_.sounds) {
    // The sound is named after the team that scored, not after the flag.
    sounds_.fill(1, redFlag ? "tfc_blue_captured.wav" : "tfc_red_captured.wav", 500);
  }
  return say(kBold, teamColour(team), player.Name, kBold, kColourEnd, " ",
             fillMessage(line.message(), teamName(redFlag ? 2 : 1)), ". He captured ", times);
}

std::string_view MatchEvents::redFlagCaptured(const EventLine& line) {
  return captured(line, true);
}

std::string_view MatchEvents::blueFlagCaptured(const EventLine& line) {
  return captured(line, false);
}

std::string_view MatchEvents::flagReturned(const EventLine& line) {
  // The flag's team is read from the colour in the row's message: "0,02" is the colour of team 1,
  // and a message without it is taken as team 2.
  const int flagTeam = line.message().find("0,02") != std::string_view::npos ? 1 : 2;
  const FilledMessage filled = fillMessage(line.message(), teamName(flagTeam));
  // A flag that returns by timeout has no player to credit, so no counter changes.
  if (line.pattern().find("(timeout)") != std::string_view::npos) {
    return settings_.flagmessages ? say(filled) : std::string_view();
  }
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  increment(players_.entry(index).FlagReturns);
  const ScoreText score = players_.UpdateScore(index);
  const NumberText returns = number(players_.entry(index).FlagReturns);
  players_.EntryChanged(index);
  if (!settings_.flagmessages) return {};
  return say(kBold, TeamColor(players_.entry(index).Team), player.Name, kBold, kColourEnd, " (",
             score, " FR:", kBold, returns, kBold, ") ", filled);
}

// Shared by the handlers that raise one counter and say so. The member pointer picks the counter,
// and the counting is done even when the caller wants no announcement.
std::string_view MatchEvents::bonus(const EventLine& line, std::int32_t DaddlerType::*counter,
                                    std::string_view label, std::string_view closing,
                                    bool announce) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);
  increment(players_.entry(index).*counter);
  const ScoreText score = players_.UpdateScore(index);
  players_.EntryChanged(index);
  if (!announce) return {};
  return say(kBold, color, player.Name, kBold, kColourEnd, " (", score, label, kBold,
             number(players_.entry(index).*counter), kBold, closing);
}

std::string_view MatchEvents::flagDefend(const EventLine& line) {
  return bonus(line, &DaddlerType::FlagDefends, " FD:", ") defends the flag",
               settings_.flagmessages);
}

std::string_view MatchEvents::escortAssist(const EventLine& line) {
  return bonus(line, &DaddlerType::EscortAssists, " EA:",
               ") receives a bonus for protecting the flag carrier", settings_.flagmessages);
}

std::string_view MatchEvents::carrierKill(const EventLine& line) {
  // The only bonus of the three that no setting can silence.
  return bonus(line, &DaddlerType::CarrierKills, " CK:", ") killed the enemy flag carrier", true);
}

std::string_view MatchEvents::flagTouch(const EventLine& line) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string& team = players_.entry(index).Team;
  // Only blue and red players add a touch, but the score is marked as changed and the status
  // callback runs for others too.
  if (team == kBlueTeam) match_.TeamTouchPoints[1] = saturatingAdd(match_.TeamTouchPoints[1], 1);
  if (team == kRedTeam) match_.TeamTouchPoints[2] = saturatingAdd(match_.TeamTouchPoints[2], 1);
  match_.ScoreChanged = true;
  notifyStatus();
  return {};
}

std::string_view MatchEvents::generator(const EventLine& line) {
  const NamedPlayer player = findOrAdd(line.text);
  const int index = player.index;
  const std::string_view color = TeamColor(players_.entry(index).Team);
  DaddlerType& e = players_.entry(index);
  // For these rows the message is a code word that picks the counter, not text to show. Any other
  // word counts as a defence, and the announcement ends with the row's pattern instead.
  const bool destroyed = line.message() == "gendestroy";
  const bool repaired = line.message() == "genrepair";
  std::int32_t* counter = destroyed ? &e.GenDestroys : repaired ? &e.GenRepairs : &e.GenDefends;
  const std::string_view label = destroyed ? "GK:" : repaired ? "GR:" : "GD:";
  increment(*counter);
  const NumberText value = number(*counter);
  const ScoreText score = players_.UpdateScore(index);
  players_.EntryChanged(index);
  if (!settings_.generator) return {};
  return say(kBold, color, player.Name, kBold, kColourEnd, " (", score, " ", label, kBold, value,
             kBold, ")", line.pattern());
}

std::string_view MatchEvents::matchStart(const EventLine&) {
  match_.MatchMinutes = 0;
  // The timer fires once every 60000 milliseconds, one minute, and the minute count starts from
  // zero with it. Points and player counters are not touched here.
  timers_.Min->setInterval(60000);
  timers_.Min->start();
  if (matchStarted) matchStarted();
  return say(kBold, "Match started.", kBold);
}

std::string_view MatchEvents::matchEnd(const EventLine&) {
  // The statistics lines have to be written before the players' figures are reset on the next
  // line. The reset runs even when the score was already built.
  if (!match_.FinalScoreDone) BuildFinalScore();
  players_.ResetDaddlers(false);
  return {};
}

std::string_view MatchEvents::spawnMap(const EventLine& line) {
  // A map can change without a match end line. Then the final score is still missing and is built
  // here; otherwise matchEnd has already done both steps.
  if (!match_.FinalScoreDone) {
    BuildFinalScore();
    players_.ResetDaddlers(false);
  }
  // Written while the old mission name and points are still in place; the two calls below replace
  // them.
  match_.LastResult =
      joinParts(server_.MissionName, ": ", teamName(1), " ", number(match_.teamScore(1)), " - ",
                teamName(2), " ", number(match_.teamScore(2)));
  ResetMatch();
  MissionLoaded(textAfterColon(line.text));
  // The callback runs last, when the new mission name is already stored.
  if (missionQueryWanted) missionQueryWanted();
  return {};
}

}  // namespace matchlog
