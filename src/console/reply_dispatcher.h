// Investigate: what the program does with each console line. It answers the login prompt,
// recognises the connected step, takes in the replies to this session's tagged queries, reads
// the player list and statistics lines while the player list is being read, and hands every
// other line on to the match log.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "config/app_settings.h"
#include "console/command_queue.h"
#include "console/console_display.h"
#include "console/line_handler.h"
#include "console/mission_catalogue.h"
#include "console/session_flags.h"
#include "matchlog/match_log.h"

namespace console {

// What the display says when the console refuses the admin password.
inline constexpr std::string_view kPasswordRefused =
    "The game server refused the admin password; check it in Setup.";
// The same where no Setup dialog runs: the key to check in the settings file.
std::string passwordRefusedInFile(std::string_view settingsPath);

class ReplyDispatcher final : public LineHandler {
 public:
  ReplyDispatcher(SessionFlags& flags, ConsoleDisplay& display, CommandQueue& commands,
                  MissionCatalogue& catalogue, matchlog::MatchLog& log,
                  const config::AppSettings& settings);

  void Investigate(std::string_view line) override;
  void InvestigatePrompt(std::string_view unfinished) override;
  void lineEnded() override { ++lineEndsSincePassword_; }

  // A new session: its token, nothing reported yet, the password not refused.
  void sessionStarted(std::string token);
  const std::string& SessionToken() const { return token_; }
  bool passwordRefused() const { return passwordRefused_; }
  // In place of kPasswordRefused.
  void setPasswordRefusedText(std::string text) { passwordRefusedText_ = std::move(text); }

  std::function<void(const std::string& text)> posted;      // a line for the IRC channel
  std::function<void()> connectedStepReached;               // the start-up sequence begins
  std::function<void(const std::string& text)> loginShown;  // "T2: host:port"
  std::function<void()> missionReported;                    // the topic is due
  std::function<void()> teamNamesChanged;
  std::function<void()> passwordWasRefused;
  std::function<void()> passwordPromptArrived;
  std::function<void()> antiIdleAnswered;
  std::function<void()> statusChanged;
  std::function<void(std::string_view line)> matchLogLine;  // every other line

 private:
  // Whether a line was a player or statistics line; the login and the replies see it first.
  bool takenBySessionSteps(std::string_view line);
  // Steps of one line, each true when it took the line.
  bool login(std::string_view line);
  bool reply(std::string_view line);
  // The replies to the tagged queries, each taken by its own step; the table is in the .cpp.
  struct ReplyStep;
  static const ReplyStep kReplySteps[];
  void missionReply(std::string_view line, std::string_view payload);
  void teamNamesReply(std::string_view line, std::string_view payload);
  void hostnameReply(std::string_view line, std::string_view payload);
  void scoreReply(std::string_view line, std::string_view payload);
  void maxPlayersReply(std::string_view line, std::string_view payload);
  void typeMissionCountReply(std::string_view line, std::string_view payload);
  void hostTypeNameReply(std::string_view line, std::string_view payload);
  void enableEchoReply(std::string_view line, std::string_view payload);
  void hostMissionFileReply(std::string_view line, std::string_view payload);
  void antiIdleReply(std::string_view line, std::string_view payload);
  void ignored(std::string_view tag, std::string_view line);
  bool refusal(std::string_view line);
  void refuse();
  void connectedStep();
  void playerLine(std::string_view line);
  void statisticsLine(std::string_view line);
  void show(std::string text) { display_.addLine(text); }

  SessionFlags& flags_;
  ConsoleDisplay& display_;
  CommandQueue& commands_;
  MissionCatalogue& catalogue_;
  matchlog::MatchLog& log_;
  const config::AppSettings& settings_;
  std::string token_;
  std::string LastReportedType;
  bool passwordRefused_ = false;
  std::string passwordRefusedText_{kPasswordRefused};
  int lineEndsSincePassword_ = 0;
};

}  // namespace console
