// The match log vocabulary: the table of text patterns that recognise an event in a console
// line, and the search for the first row whose pattern occurs in a line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace matchlog {

enum class EventKind {
  Chatter,
  TeamChatter,
  Death,
  Nothing,
  EnvKill,
  TurretKill,
  Kill,
  TeamKill,
  Generator,
  GameEntered,
  CDrop,
  MatchStart,
  MatchEnd,
  SpawnMap,
  BlueTaken,
  RedTaken,
  BlueDropped,
  RedDropped,
  CarrierKill,
  FlagDefend,
  EscortAssist,
  FlagTouch,
  RedFlagCaptured,
  BlueFlagCaptured,
  FlagReturned,
  TeamJoin,
};

// The kind's name as the table spells it ("chatter", "env_kill", ...).
std::string_view kindName(EventKind kind);

// What sets a row apart from the others of its kind, for the handlers that treat it apart.
enum class EventRole : std::uint8_t {
  Plain,
  VehicleKill,  // a "kill" whose killer is the vehicle's driver
  ToObservers,  // a "death": the player leaves to the observers
  Disconnect,   // a "death": the player leaves the server
  ToTeam,       // a "teamjoin" or a "death": the player goes to the row's team
};

struct EventRow {
  std::string_view pattern;
  std::string_view message;  // empty where the row has none
  EventKind kind;
  EventRole role = EventRole::Plain;
  std::int8_t team = 0;  // the team of a ToTeam row
};

inline constexpr int kEventRowCount = 55;
// Order matters: the first row whose pattern occurs in a line wins.
extern const std::array<EventRow, kEventRowCount> kEventRows;

// The index of the first row whose pattern occurs anywhere in text, or -1.
int findEventRow(std::string_view text);

}  // namespace matchlog
