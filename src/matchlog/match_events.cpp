#include "matchlog/match_events.h"

#include "matchlog/event_text.h"

namespace matchlog {

int MatchEvents::firstPlayer(const EventLine& line) {
  return players_.DaddlerPosition(players_.ParsePlayer(line.text), true);
}

void MatchEvents::victimAndKiller(const EventLine& line, std::string_view killerPart) {
  const PlayerRecord victim = players_.ParsePlayer(line.text);
  const PlayerRecord killer = players_.ParsePlayer(killerPart);
  players_.DaddlerPosition(victim, true);
  players_.DaddlerPosition(killer, true);
}

std::string MatchEvents::chatter(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::teamChatter(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::death(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::envKill(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::turretKill(const EventLine& line) {
  victimAndKiller(line, turretKillerText(line.text));
  return {};
}

std::string MatchEvents::kill(const EventLine& line) {
  const PlayerRecord victim = players_.ParsePlayer(line.text);
  const PlayerRecord killer = line.row().pattern == ") killed by "
                                  ? players_.ParsePlayer(killerText(line.text))
                                  : vehicleDriverReference(line.text);
  players_.DaddlerPosition(killer, true);
  players_.DaddlerPosition(victim, true);
  return {};
}

std::string MatchEvents::teamKill(const EventLine& line) {
  victimAndKiller(line, teamKillerText(line.text));
  return {};
}

std::string MatchEvents::generator(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::gameEntered(const EventLine& line) {
  players_.DaddlerPosition(connectReference(line.text), true);
  return {};
}

std::string MatchEvents::cDrop(const EventLine& line) {
  players_.DropDaddler(dropReference(line.text));
  return {};
}

std::string MatchEvents::matchStart(const EventLine&) {
  return {};
}

std::string MatchEvents::matchEnd(const EventLine&) {
  return {};
}

std::string MatchEvents::spawnMap(const EventLine&) {
  return {};
}

std::string MatchEvents::blueTaken(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::redTaken(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::blueDropped(const EventLine& line) {
  players_.ParsePlayer(line.text);
  return {};
}

std::string MatchEvents::redDropped(const EventLine& line) {
  players_.ParsePlayer(line.text);
  return {};
}

std::string MatchEvents::carrierKill(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::flagDefend(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::escortAssist(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::flagTouch(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::redFlagCaptured(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::blueFlagCaptured(const EventLine& line) {
  firstPlayer(line);
  return {};
}

std::string MatchEvents::flagReturned(const EventLine& line) {
  // A flag returned by timeout names nobody.
  if (line.row().pattern.find("(timeout)") == std::string_view::npos) firstPlayer(line);
  return {};
}

std::string MatchEvents::teamJoin(const EventLine& line) {
  players_.ParsePlayer(line.text);
  return {};
}

}  // namespace matchlog
