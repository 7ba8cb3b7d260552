/*
 * Builds console logs from a seeded random generator, as one run of CR LF lines plus the same
 * bytes cut into read-sized chunks. The three public functions differ in how a match opens and
 * ends; each sets up a Generator, writes the opening lines, calls step until enough lines exist,
 * and hands over to finish. The text, the line count and the random state live in the Generator,
 * so the order of its calls decides the output: an extra draw changes everything after it for the
 * same seed.
 */
#include "generated_log.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace bench {
namespace {

// clang-format off
constexpr std::array<std::string_view, 32> kNames = {
    "[BoN]Razor",  "Sgt. Pepper",     "xXx_Sniper_xXx", "Nova",          "Dr. Doom",
    "Heavy Metal", "~*Angel*~",       "LightFoot",      "Mortar Magnet", "{KoS}Blade",
    "Zap",         "The Great One",   "Shrike Pilot",   "Gen Killer",    "Ms. Havoc",
    "Capper",      "Flag Runner",     "D-Fence",        "Bob",           "Lt. Dan",
    "SpinFusor",   "Chaingun Charly", "ElectroKitty",   "Ghost",         "Baron von Tk",
    "[TW]Tundra",  "LD Ace",          "HoF",            "Rookie",        "Inferno Fan",
    "Storm Chaser", "a very long player name"};

// event draws its index with a literal pick(12), so a change to the size of this table needs the
// same change there.
constexpr std::array<std::string_view, 12> kWeapons = {
    "disc", "chaingun", "laser", "plasma", "mortar", "grenade",
    "missile", "shocklance", "blaster", "mine", "vehicle", "elf"};
// clang-format on

constexpr std::array<std::string_view, 8> kUnmatched = {
    "Server heartbeat sent to master server",
    "Loading compiled script scripts/vehicles/vehicle_spec_fx.cs.",
    "Object 'FlagStand' is not a member of the 'ShapeBase' data block class",
    "Resolving master server address master.tribes2.net",
    "Executing admin command: $Host::TimeLimit = 30;",
    "Mapping string: MsgTeamScoreIs to index: 173",
    "Got Connect challenge Request from IP:10.1.4.22:28000",
    "Server shutdown requested? no; players online and match in progress",
};

constexpr std::array<std::string_view, 8> kMissions = {
    "Katabatic", "Frostclaw", "Minotaur", "Tombstone", "Quagmire", "Sirocco", "Slapdash", "Rasp"};

// Holds one stream while it is being written. The functions below initialise it by position,
// random first and then out, so new members belong after these two. It is used up by finish, which
// moves the text out.
struct Generator {
  std::mt19937 random;
  std::string out;
  std::size_t lines = 0;
  // Players 0 .. roster - 1 are on the server. Past the names' count a name comes back with
  // a number, so that every player of a large match has a name of its own.
  std::size_t roster = kNames.size();
  // A player whose connection dropped comes straight back (a match-end log keeps its count).
  bool reconnects = false;
  // A vehicle's driver named by client id, which finds the driver's entry, rather than by a
  // player text, which the program takes for a driver it does not know (one more entry).
  bool driverById = false;

  // n must not be 0, because it is the divisor. An event picks from roster, so roster has to be
  // set before the first event.
  std::size_t pick(std::size_t n) { return random() % n; }
  // The same index gives the same text on every call, which ties a player's lines together. Index
  // 33 wraps to the second name with a number: "Sgt. Pepper 2 (pl 34/cl 1433)".
  std::string player(std::size_t index) {
    std::string name(kNames[index % kNames.size()]);
    if (index >= kNames.size()) name += " " + std::to_string(index / kNames.size() + 1);
    return name + " (pl " + std::to_string(index + 1) + "/cl " + std::to_string(1400 + index) + ")";
  }
  // All text goes through here, which keeps lines equal to the number of CR LF ends in out.
  void line(std::string_view text) {
    out += text;
    out += "\r\n";
    ++lines;
  }
  // The client id is 1400 + index, as in player, so both lines mean the same client. The remainder
  // keeps the last part of the address below 200: index 205 has id 1605 and address 10.0.0.5.
  void connect(std::size_t index) {
    const std::string id = std::to_string(1400 + index);
    line("CADD: " + id + " IP:10.0.0." + std::to_string((1400 + index) % 200) + ":28000");
  }
  void joinTeam(std::size_t index) {
    // Even indexes go to team 1 and odd ones to team 2, which keeps the teams within one player of
    // each other.
    line("LOG: " + player(index) + " joined team " + std::to_string(1 + index % 2));
  }

  void event() {
    const std::size_t ia = pick(roster);
    const std::string a = player(ia);
    // Drawn even for events that name one player. It may equal ia, so a player can appear as their
    // own killer.
    const std::size_t ib = pick(roster);
    const std::string b = player(ib);
    // The 33 values are weights as well as kinds: six of them lead to the weapon kill, about 18
    // percent of events, and each other kind has one.
    switch (pick(33)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
        line("LOG: " + a + " killed by " + b + " using " + std::string(kWeapons[pick(12)]));
        break;
      case 6: line("LOG: " + a + " say: gg, nice cap there " + std::to_string(pick(100))); break;
      case 7: line("LOG: " + a + " say_team: need a repair at the gens"); break;
      case 8: line("LOG: " + a + " say_canned_all: ~wgbye~Bye!"); break;
      case 9: line("LOG: " + a + " teamkilled by " + b + " using mortar"); break;
      case 10: line("LOG: " + a + " turret-killed by " + b); break;
      case 11: line("LOG: " + a + " killed by lava"); break;
      case 12:
        line("LOG: " + a + " killed by a vehicle controlled by " +
             (driverById ? std::to_string(1400 + ib) : b));
        break;
      case 13: line("LOG: " + a + " took team " + std::to_string(1 + pick(2)) + " flag"); break;
      case 14: line("LOG: " + a + " dropped team " + std::to_string(1 + pick(2)) + " flag"); break;
      case 15: line("LOG: " + a + " capped team " + std::to_string(1 + pick(2)) + " flag"); break;
      case 16: line("LOG: " + a + " returned team " + std::to_string(1 + pick(2)) + " flag"); break;
      case 17: line("LOG: " + a + " killed the enemy flag carrier"); break;
      case 18: line("LOG: " + a + " defends flag"); break;
      case 19: line("LOG: " + a + " destroyed an enemy generator"); break;
      case 20: line("LOG: " + a + " repaired a generator"); break;
      case 21: line("LOG: " + a + " joined team " + std::to_string(1 + pick(2))); break;
      case 22: line("LOG: " + a + " killed self (disc)"); break;
      case 24: line("LOG: " + a + " touched the enemy flag"); break;
      case 25: line("LOG: " + a + " receives a bonus for protecting the flag carrier"); break;
      case 26: line("LOG: " + a + " defends a generator"); break;
      case 27: line("LOG: " + a + " switched to team " + std::to_string(1 + pick(2))); break;
      case 28: line("LOG: " + a + " has gone to observer mode"); break;
      case 29: line("LOG: team " + std::to_string(1 + pick(2)) + " flag returned (timeout)"); break;
      case 30: line("LOG: " + a + " committed suicide (CTRL-K)"); break;
      case 31: line("LOG: " + a + " turret-deployed-killed by " + b); break;
      case 32:
        line("LOG: " + a + " dropped");
        // Without this the player stays in roster and can still turn up in later events, with no
        // new connect line.
        if (reconnects) {
          connect(ia);
          joinTeam(ia);
        }
        break;
      // A drop and a connect of one client id, with the address worked out as in connect so that
      // both agree.
      case 23: {
        const std::size_t id = 1400 + pick(roster);
        line("CDROP: " + std::to_string(id) + " IP:10.0.0." + std::to_string(id % 200) + ":28000");
        line("CADD: " + std::to_string(id) + " IP:10.0.0." + std::to_string(id % 200) + ":28000");
        break;
      }
    }
  }

  // One step of the match: a line that matches no event, or an event of one to three lines.
  void step(std::bernoulli_distribution& unmatched, MatchLog& log) {
    // The share is applied per step, not per line. Events can write several lines, and opening
    // lines are not drawn here, so the share of lines can differ from it.
    if (unmatched(random)) {
      line(kUnmatched[pick(kUnmatched.size())]);
      ++log.unmatchedCount;
    } else {
      event();
    }
  }

  // Takes the log by value to keep the unmatchedCount gathered by step, then fills in the rest.
  MatchLog finish(MatchLog log) {
    log.lineCount = lines;
    log.bytes = std::move(out);
    // Network reads: mostly full segments, sometimes a small tail.
    for (std::size_t at = 0; at < log.bytes.size();) {
      // A quarter of the chunks have 1 to 200 bytes, the others 1460. Cuts ignore line ends, so a
      // line, or even its CR and LF, can be split between two chunks.
      const std::size_t size = pick(4) == 0 ? 1 + pick(200) : 1460;
      // substr stops at the end of the text, so the last chunk may be shorter than size.
      log.chunks.push_back(log.bytes.substr(at, size));
      at += size;
    }
    return log;
  }
};

}  // namespace

MatchLog generateMatchLog(std::size_t lines, double unmatchedShare, unsigned seed) {
  Generator g{std::mt19937(seed), {}};
  MatchLog log;
  g.line("LOADING MISSION: Katabatic");
  g.line("START MATCH");
  std::bernoulli_distribution unmatched(unmatchedShare);
  // lines is a minimum: the last step may write two lines, and a restart directly after it adds
  // three more.
  while (g.lines < lines) {
    g.step(unmatched, log);
    if (g.lines % 20000 == 0) {
      g.line("LOG: game over");
      g.line("LOADING MISSION: Frostclaw");
      g.line("START MATCH");
    }
  }
  return g.finish(std::move(log));
}

MatchLog generateMatchEndLog(std::size_t lines, std::size_t matchLines, double unmatchedShare,
                             unsigned seed) {
  Generator g{std::mt19937(seed), {}};
  g.reconnects = true;
  g.driverById = true;
  // Starts with an empty server, so the first match connects all its players and drops none.
  g.roster = 0;
  MatchLog log;
  std::bernoulli_distribution unmatched(unmatchedShare);
  std::uniform_int_distribution<std::size_t> players(kMinMatchPlayers, kMaxMatchPlayers);
  std::size_t mission = 0;
  std::size_t matchEnd = 0;
  while (true) {
    g.line("LOADING MISSION: " + std::string(kMissions[mission++ % kMissions.size()]));
    g.line("START MATCH");
    // Who is not in this match leaves, who is new connects; then each joins a team.
    const std::size_t next = players(g.random);
    // Players leave from the top of the index range: going from 120 to 110 drops 110 to 119, while
    // going to 130 connects 120 to 129. The lines are written directly, since the drop in event
    // would reconnect the player.
    for (std::size_t index = next; index < g.roster; ++index) {
      g.line("LOG: " + g.player(index) + " dropped");
    }
    for (std::size_t index = g.roster; index < next; ++index) g.connect(index);
    // Must follow both loops, which compare the old roster with the new one, and precede the joins
    // and events, which use the new one.
    g.roster = next;
    for (std::size_t index = 0; index < g.roster; ++index) g.joinTeam(index);
    // The game-over line is the match's last line, or falls just past it after an event of
    // several lines.
    matchEnd += matchLines;
    while (g.lines + 1 < std::min(matchEnd, lines)) g.step(unmatched, log);
    g.line("LOG: game over");
    // Tested only after a game over, so the stream ends with a finished match, and even a lines of
    // 0 gives one.
    if (g.lines >= lines) break;
  }
  return g.finish(std::move(log));
}

MatchLog generateRosterMatchLog(std::size_t lines, std::size_t players, double unmatchedShare,
                                unsigned seed) {
  Generator g{std::mt19937(seed), {}};
  g.reconnects = true;
  g.driverById = true;
  // Fixed for the whole stream; players must be at least 1 for event to pick from.
  g.roster = players;
  MatchLog log;
  g.line("LOADING MISSION: Katabatic");
  g.line("START MATCH");
  for (std::size_t index = 0; index < players; ++index) g.connect(index);
  for (std::size_t index = 0; index < players; ++index) g.joinTeam(index);
  std::bernoulli_distribution unmatched(unmatchedShare);
  while (g.lines < lines) g.step(unmatched, log);
  return g.finish(std::move(log));
}

}  // namespace bench
