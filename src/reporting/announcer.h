// The only way the program's texts reach IRC: posting a line to the channel or to a user (and
// echoing it in the IRC window), the paced final statistics, the match-time report and the
// channel topic.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "matchlog/match_log.h"
#include "reporting/irc_output.h"

namespace reporting {

// IRC takes one line per message: CR, LF and NUL become blanks.
std::string oneLine(std::string_view text);

// "N/LIMIT Players | N1 TEAM1 N2 TEAM2 N0 OBSERVERS", the numbers in bold: the players in the
// table and the server's limit, then each team's and the observers' count from their grids.
// The periodic match-time report and the "!players" answer both say it.
std::string playerCountText(const matchlog::MatchLog& log);

class Announcer {
 public:
  // Takes over the ticks of the statistics and minute timers and the sound cues.
  Announcer(IrcOutput& irc, matchlog::MatchLog& log, const config::AppSettings& settings);

  // Sends unless the statistics are being posted or a mission has just loaded; always echoes.
  void PostLine(std::string_view target, std::string_view text);
  // Renews the channel topic from the match; remembers it as LastTopic.
  void SetTopic();
  // The topic a score change sets: the match, the score and the previous result.
  std::string scoreTopic() const;
  void changeTopic(std::string_view text);

  std::string CurrentChannel;
  std::string LastTopic = "---";

  std::function<void(const std::string& line)> ircWindowLine;  // a line for the IRC window
  std::function<void()> statusChanged;

 private:
  void OutputStatStringTimer();
  void MinTimer();
  void echo(std::string_view target, std::string_view text);
  std::string teamLine() const;  // "%s %s (%s): %s %d - %s %d"

  IrcOutput& irc_;
  matchlog::MatchLog& log_;
  const config::AppSettings& settings_;
};

}  // namespace reporting
