// The match as the log tells it: the handlers of the event kinds, which credit the players
// named in a line, keep the match state and build the announcement text; and the match-wide
// operations (mission loaded, reset, final score) that other parts call too.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "matchlog/classifier.h"
#include "matchlog/event_text.h"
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
  // announcement after it, or empty when the player carried none. Valid until the next event.
  std::string_view CarrierDropped(const PlayerRecord& player, std::string_view text);
  void BuildFinalScore();

  std::function<void()> statusChanged;       // scores, mission or players changed
  std::function<void()> missionQueryWanted;  // the console should report the mission
  std::function<void()> matchStarted;        // the "Match started" line
  // The final score table was just built: the table is sorted and still holds the counters.
  std::function<void()> finalScoreBuilt;

  std::string_view chatter(const EventLine& line) override;
  std::string_view teamChatter(const EventLine& line) override;
  std::string_view death(const EventLine& line) override;
  std::string_view envKill(const EventLine& line) override;
  std::string_view turretKill(const EventLine& line) override;
  std::string_view kill(const EventLine& line) override;
  std::string_view teamKill(const EventLine& line) override;
  std::string_view generator(const EventLine& line) override;
  std::string_view gameEntered(const EventLine& line) override;
  std::string_view cDrop(const EventLine& line) override;
  std::string_view matchStart(const EventLine& line) override;
  std::string_view matchEnd(const EventLine& line) override;
  std::string_view spawnMap(const EventLine& line) override;
  std::string_view blueTaken(const EventLine& line) override;
  std::string_view redTaken(const EventLine& line) override;
  std::string_view blueDropped(const EventLine& line) override;
  std::string_view redDropped(const EventLine& line) override;
  std::string_view carrierKill(const EventLine& line) override;
  std::string_view flagDefend(const EventLine& line) override;
  std::string_view escortAssist(const EventLine& line) override;
  std::string_view flagTouch(const EventLine& line) override;
  std::string_view redFlagCaptured(const EventLine& line) override;
  std::string_view blueFlagCaptured(const EventLine& line) override;
  std::string_view flagReturned(const EventLine& line) override;
  std::string_view teamJoin(const EventLine& line) override;

 private:
  // A player named by text, found or added.
  NamedPlayer findOrAdd(std::string_view text);
  // The parsed player added when the table does not hold it yet; its name stays as parsed.
  void added(NamedPlayer& player);
  // The victim named by the line and the killer named by killerText: both are looked up
  // before either is added.
  struct Pair {
    NamedPlayer victim;
    NamedPlayer killer;
  };
  Pair victimAndKiller(std::string_view line, std::string_view killerText);
  // A kill's bookkeeping: the killer's counter and the victim's death, both scores and rows;
  // the colours are those of the teams before the line.
  struct Duel {
    std::string_view killerColor;  // static texts: they stay whatever the teams become
    std::string_view victimColor;
    ScoreText killerScore;
    ScoreText victimScore;
  };
  Duel duel(int killerIndex, std::int32_t DaddlerType::*killerCounter, int victimIndex);
  // The announcement of a death, unless the dead player's flag drop takes its place.
  std::string_view deathResult(const PlayerRecord& victim, std::string_view announcement,
                               bool announce);
  std::string_view taken(const EventLine& line, bool redFlag);
  std::string_view dropped(const EventLine& line, bool redFlag);
  std::string_view captured(const EventLine& line, bool redFlag);
  // Flag defend, escort and carrier kill: one counter and a closing text each.
  std::string_view bonus(const EventLine& line, std::int32_t DaddlerType::*counter,
                         std::string_view label, std::string_view closing, bool announce);
  std::string_view suicide(const EventLine& line);
  std::string_view leaveOrSwitch(const EventLine& line);
  std::string_view chat(const EventLine& line, bool team);
  const std::string& teamName(int team) const { return server_.TeamNames[team]; }
  void notifyStatus();
  // The announcement of this event, written into a buffer that every event reuses.
  template <typename... Parts>
  std::string_view say(const Parts&... parts) {
    assignParts(announcement_, parts...);
    return announcement_;
  }

  PlayerTable& players_;
  ServerPicture& server_;
  MatchState& match_;
  MatchTimers& timers_;
  SoundCues& sounds_;
  const config::AppSettings& settings_;
  std::string announcement_;
  std::string spare_;  // where a text that ends in the announcement is written
};

}  // namespace matchlog
