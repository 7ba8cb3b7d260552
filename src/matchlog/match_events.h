// The handlers of the event kinds: they find the players a line names in the player table,
// adding those not yet known, in the order the console's log lines name them.
#pragma once

#include "matchlog/classifier.h"
#include "matchlog/player_table.h"

namespace matchlog {

class MatchEvents final : public EventHandlers {
 public:
  explicit MatchEvents(PlayerTable& players) : players_(players) {}

  std::string chatter(const EventLine& line) override;
  std::string teamChatter(const EventLine& line) override;
  std::string death(const EventLine& line) override;
  std::string envKill(const EventLine& line) override;
  std::string turretKill(const EventLine& line) override;
  std::string kill(const EventLine& line) override;
  std::string teamKill(const EventLine& line) override;
  std::string generator(const EventLine& line) override;
  std::string gameEntered(const EventLine& line) override;
  std::string cDrop(const EventLine& line) override;
  std::string matchStart(const EventLine& line) override;
  std::string matchEnd(const EventLine& line) override;
  std::string spawnMap(const EventLine& line) override;
  std::string blueTaken(const EventLine& line) override;
  std::string redTaken(const EventLine& line) override;
  std::string blueDropped(const EventLine& line) override;
  std::string redDropped(const EventLine& line) override;
  std::string carrierKill(const EventLine& line) override;
  std::string flagDefend(const EventLine& line) override;
  std::string escortAssist(const EventLine& line) override;
  std::string flagTouch(const EventLine& line) override;
  std::string redFlagCaptured(const EventLine& line) override;
  std::string blueFlagCaptured(const EventLine& line) override;
  std::string flagReturned(const EventLine& line) override;
  std::string teamJoin(const EventLine& line) override;

 private:
  // The line's first player, found or added.
  int firstPlayer(const EventLine& line);
  // A victim parsed from the line, then a killer from killerPart, both found or added.
  void victimAndKiller(const EventLine& line, std::string_view killerPart);

  PlayerTable& players_;
};

}  // namespace matchlog
