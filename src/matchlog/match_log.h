// Everything the match log keeps, wired together: the server picture, the player table and
// the grids that follow it, the match state and timers, the sound cues, the event handlers and the
// classifier.
#pragma once

#include "config/app_settings.h"
#include "matchlog/classifier.h"
#include "matchlog/match_events.h"
#include "matchlog/match_state.h"
#include "matchlog/player_grids.h"
#include "matchlog/player_table.h"
#include "matchlog/server_picture.h"
#include "matchlog/sound_cues.h"
#include "platform/clock.h"

namespace matchlog {

struct MatchLog {
  MatchLog(platform::Clock& clock, const config::AppSettings& settings)
      : timers(clock), sounds(clock), events(players, server, match, timers, sounds, settings) {
    players.setObserver(&grids);
  }
  MatchLog(const MatchLog&) = delete;
  MatchLog& operator=(const MatchLog&) = delete;

  // What a new console session starts from: no mission known yet, the default team names,
  // no players, no final score built.
  void sessionStarted() {
    server.MissionName = kUnknownMission;
    server.TeamNames = kDefaultTeamNames;
    server.MissionType.clear();
    players.ResetDaddlers(true);
    match.FinalScoreDone = false;
  }

  ServerPicture server;
  PlayerTable players{server};
  PlayerGrids grids{players};
  MatchState match;
  MatchTimers timers;
  SoundCues sounds;
  MatchEvents events;
  Classifier classifier{events};
};

}  // namespace matchlog
