// What a match is at any moment: the team scores, who carries which flag, the guard against
// repeated flag announcements, the minute count and the final statistics lines; and the timers
// that the match starts and other parts of the program run or watch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace matchlog {

struct MatchState {
  // Index 1 and 2 are the teams; a team's score is its capture plus its touch points.
  std::array<std::int32_t, 3> TeamCapturePoints{};
  std::array<std::int32_t, 3> TeamTouchPoints{};
  std::int32_t CaptureValue = 0;  // 0 until the first mission load, then 100
  bool ScoreChanged = false;
  bool FinalScoreDone = false;
  std::string RedFlagCarrier;  // client ids
  std::string BlueFlagCarrier;
  std::string RedFlagTaker;  // names
  std::string BlueFlagTaker;
  std::string RedFlagDropper;
  std::string BlueFlagDropper;
  std::string LastResult;
  std::int32_t MatchMinutes = 0;
  // The final score and statistics lines of the last match, in posting order, and how many of
  // them have been posted.
  std::vector<std::string> StatLines;
  std::size_t StatLinePos = 0;
  std::string LastChat;  // the last chat announcement, against repeats

  std::int32_t teamScore(int team) const;
};

// Timers of the match. The match starts and stops them; the owners of their ticks set the
// tick handlers: the flag guards stop themselves, Min and OutputStatString belong to the
// announcement output, MapChanged to the console session.
struct MatchTimers {
  explicit MatchTimers(platform::Clock& clock);

  std::unique_ptr<platform::Timer> TimerRedFlag;      // 3000 ms guard, one shot
  std::unique_ptr<platform::Timer> TimerBlueFlag;     // 3000 ms guard, one shot
  std::unique_ptr<platform::Timer> Min;               // one tick per match minute
  std::unique_ptr<platform::Timer> OutputStatString;  // paces the final statistics lines
  std::unique_ptr<platform::Timer> MapChanged;        // quiet period after a mission load
};

}  // namespace matchlog
