/*
 * Turns a line into an announcement in three steps: Parse strips the prompt, findEventRow picks
 * the first table row whose pattern the text holds, and dispatch calls the handler for that row's
 * kind. A line without a row and a row of kind Nothing both give the empty text.
 */
#include "matchlog/classifier.h"

#include <algorithm>

namespace matchlog {

std::string_view Classifier::Parse(std::string_view line) {
  std::string_view text = ParseCheckString.empty() ? line : std::string_view(ParseCheckString);
  if (text.empty()) return {};
  // A line that follows the console's prompt starts with "%" and the character after it.
  if (text.front() == '%') text.remove_prefix(std::min<std::size_t>(2, text.size()));
  // Row order decides between patterns: " killed by turret (automated)" also holds " killed by
  // turret", but its row comes first and is of kind Nothing, so no handler runs.
  const int row = findEventRow(text);
  if (row < 0) return {};
  // The text is a view of the caller's line or of ParseCheckString, so a handler must copy what it
  // keeps.
  return dispatch(EventLine{text, row});
}

std::string_view Classifier::dispatch(const EventLine& line) {
  EventHandlers& h = handlers_;
  // Without a default, a compiler can warn when a new kind has no case.
  switch (line.row().kind) {
    case EventKind::Nothing: return {};
    case EventKind::Chatter: return h.chatter(line);
    case EventKind::TeamChatter: return h.teamChatter(line);
    case EventKind::Death: return h.death(line);
    case EventKind::EnvKill: return h.envKill(line);
    case EventKind::TurretKill: return h.turretKill(line);
    case EventKind::Kill: return h.kill(line);
    case EventKind::TeamKill: return h.teamKill(line);
    case EventKind::Generator: return h.generator(line);
    case EventKind::GameEntered: return h.gameEntered(line);
    case EventKind::CDrop: return h.cDrop(line);
    case EventKind::MatchStart: return h.matchStart(line);
    case EventKind::MatchEnd: return h.matchEnd(line);
    case EventKind::SpawnMap: return h.spawnMap(line);
    case EventKind::BlueTaken: return h.blueTaken(line);
    case EventKind::RedTaken: return h.redTaken(line);
    case EventKind::BlueDropped: return h.blueDropped(line);
    case EventKind::RedDropped: return h.redDropped(line);
    case EventKind::CarrierKill: return h.carrierKill(line);
    case EventKind::FlagDefend: return h.flagDefend(line);
    case EventKind::EscortAssist: return h.escortAssist(line);
    case EventKind::FlagTouch: return h.flagTouch(line);
    case EventKind::RedFlagCaptured: return h.redFlagCaptured(line);
    case EventKind::BlueFlagCaptured: return h.blueFlagCaptured(line);
    case EventKind::FlagReturned: return h.flagReturned(line);
    case EventKind::TeamJoin: return h.teamJoin(line);
  }
  return {};
}

}  // namespace matchlog
