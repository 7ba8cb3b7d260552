#include "generated_log.h"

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

struct Generator {
  std::mt19937 random;
  std::string out;

  std::size_t pick(std::size_t n) { return random() % n; }
  std::string player(std::size_t index) {
    return std::string(kNames[index % kNames.size()]) + " (pl " + std::to_string(index + 1) +
           "/cl " + std::to_string(1400 + index) + ")";
  }
  std::string anyPlayer() { return player(pick(kNames.size())); }
  void line(std::string_view text) {
    out += text;
    out += "\r\n";
  }

  void event() {
    const std::string a = anyPlayer();
    const std::string b = anyPlayer();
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
      case 12: line("LOG: " + a + " killed by a vehicle controlled by " + b); break;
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
      case 32: line("LOG: " + a + " dropped"); break;
      case 23: {
        const std::size_t id = 1400 + pick(kNames.size());
        line("CDROP: " + std::to_string(id) + " IP:10.0.0." + std::to_string(id % 200) + ":28000");
        line("CADD: " + std::to_string(id) + " IP:10.0.0." + std::to_string(id % 200) + ":28000");
        break;
      }
    }
  }
};

}  // namespace

MatchLog generateMatchLog(std::size_t lines, double unmatchedShare, unsigned seed) {
  Generator g{std::mt19937(seed), {}};
  MatchLog log;
  g.line("LOADING MISSION: Katabatic");
  g.line("START MATCH");
  log.lineCount = 2;
  std::bernoulli_distribution unmatched(unmatchedShare);
  while (log.lineCount < lines) {
    const std::size_t before = g.out.size();
    if (unmatched(g.random)) {
      g.line(kUnmatched[g.pick(kUnmatched.size())]);
      ++log.unmatchedCount;
    } else {
      g.event();
    }
    for (std::size_t i = before; i < g.out.size(); ++i) log.lineCount += g.out[i] == '\r';
    if (log.lineCount % 20000 == 0) {
      g.line("LOG: game over");
      g.line("LOADING MISSION: Frostclaw");
      g.line("START MATCH");
      log.lineCount += 3;
    }
  }
  log.bytes = std::move(g.out);
  // Network reads: mostly full segments, sometimes a small tail.
  for (std::size_t at = 0; at < log.bytes.size();) {
    const std::size_t size = g.pick(4) == 0 ? 1 + g.pick(200) : 1460;
    log.chunks.push_back(log.bytes.substr(at, size));
    at += size;
  }
  return log;
}

}  // namespace bench
