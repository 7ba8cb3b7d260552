// The match as the log tells it: the handlers of the event kinds, which credit the players
// named in a line, keep the match state and build the announcement text; and the match-wide
// operations (mission loaded, reset, final score) that other parts call too.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "matchlog/classifier.h"
#include "matchlog/match_state.h"
#include "matchlog/player_table.h"
#include "matchlog/server_picture.h"
#include "matchlog/sound_cues.h"

namespace matchlog {

class MatchEvents final : public EventHandlers {
 public:
  // The report flags of settings are read at each event.
  MatchEvents(PlayerTable& players, ServerPicture& server, MatchState& match, MatchTimers& timers,
              SoundCues& sounds, const config::AppSettings& settings);

  // A new mission is loaded (from the log, or as the console reports the current one).
  void MissionLoaded(std::string_view name);
  void ResetMatch();
  // The dead or departing player dropped the flag it carried: the flag-drop text with the
  // announcement after it, or empty when the player carried none.
  std::string CarrierDropped(const PlayerRecord& ref, std::string_view text);
  void BuildFinalScore();

  std::function<void()> statusChanged;       // scores, mission or players changed
  std::function<void()> missionQueryWanted;  // the console should report the mission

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
  struct Found {
    PlayerRecord ref;
    int index = 0;
  };
  // A player named by text, found or added.
  Found findOrAdd(std::string_view text);
  // The entry of a parsed reference: the one ParsePlayer found, else the one added for it.
  int added(const PlayerRecord& ref, int found);
  // A kill's bookkeeping: the killer's counter and the victim's death, both scores and rows;
  // the colours are those of the teams before the line.
  struct Duel {
    std::string_view killerColor;  // static texts: they stay whatever the teams become
    std::string_view victimColor;
    std::string killerScore;
    std::string victimScore;
  };
  Duel duel(int killerIndex, std::int32_t DaddlerType::*killerCounter, int victimIndex);
  // The announcement of a death, unless the dead player's flag drop takes its place.
  std::string deathResult(const PlayerRecord& victim, std::string announcement, bool announce);
  std::string taken(const EventLine& line, bool redFlag);
  std::string dropped(const EventLine& line, bool redFlag);
  std::string captured(const EventLine& line, bool redFlag);
  // Flag defend, escort and carrier kill: one counter and a closing text each.
  std::string bonus(const EventLine& line, std::int32_t DaddlerType::*counter,
                    std::string_view label, std::string_view closing, bool announce);
  std::string suicide(const EventLine& line);
  std::string leaveOrSwitch(const EventLine& line);
  std::string chat(const EventLine& line, bool team);
  std::string teamName(int team) const { return server_.TeamNames[team]; }
  void notifyStatus();

  PlayerTable& players_;
  ServerPicture& server_;
  MatchState& match_;
  MatchTimers& timers_;
  SoundCues& sounds_;
  const config::AppSettings& settings_;
};

}  // namespace matchlog
