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

// IRC takes one line per message: CR, LF and NUL become blanks. A text that holds none of
// them (most do not) is returned itself, any other as the blanked copy made in `copy`.
std::string_view oneLine(std::string_view text, std::string& copy);

// "N/LIMIT Players | N1 TEAM1 N2 TEAM2 N0 OBSERVERS", the numbers in bold: the players in the
// table and the server's limit, then each team's and the observers' count from their grids.
// The periodic match-time report and the "!players" answer both say it.
std::string playerCountText(const matchlog::MatchLog& log);

// "MISSION (TYPE): TEAM1 N1 - TEAM2 N2": the mission and both teams' scores. The topic says it
// after the server's name, and the "!score" answer for channels whose topic cannot.
void appendScoreText(std::string& text, const matchlog::MatchLog& log);

class Announcer {
 public:
  Announcer(IrcOutput& irc, matchlog::MatchLog& log, const config::AppSettings& settings);

  // Sends unless the statistics are being posted or a mission has just loaded; always echoes,
  // a line not sent with " (not sent)". A text that begins with \x01 (a player's name can) has
  // those bytes made blanks: only a sound cue goes out framed as CTCP. A line for the channel
  // is an announcement of the kind given; one for a user is an answer, which goes first.
  void PostLine(std::string_view target, std::string_view text,
                irc::Announcement kind = irc::kOrdinaryAnnouncement);
  // A "\x01SOUND FILE\x01" cue, posted as PostLine posts and sent framed as it is.
  void PostSoundCue(std::string_view target, std::string_view cue);
  // Renews the channel topic from the match; remembers it as LastTopic.
  void SetTopic();
  // Sets the topic of a score change: the match, the score and the previous result.
  void changeScoreTopic();
  void changeTopic(std::string_view text);
  // The ticks of the match log's statistics and minute timers; the owner connects them, and
  // the sound cues to PostLine.
  void OutputStatStringTimer();
  void MinTimer();

  std::string CurrentChannel;
  std::string LastTopic = "---";

  std::function<void(const std::string& line)> ircWindowLine;  // a line for the IRC window
  std::function<void()> statusChanged;

 private:
  // What PostLine does when the line goes anywhere: sends it if asked, and echoes it.
  void deliver(std::string_view target, std::string_view text, bool send, irc::Announcement kind);
  void post(std::string_view target, std::string_view text, irc::Announcement kind);
  void echo(std::string_view target, std::string_view text, bool sent);
  bool topicCanChange() const;
  void appendTeamLine(std::string& text) const;  // "SERVER " and the score text

  IrcOutput& irc_;
  matchlog::MatchLog& log_;
  const config::AppSettings& settings_;
  std::string scoreTopic_;  // the last score topic, its room reused for the next
};

}  // namespace reporting
