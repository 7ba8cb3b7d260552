// What IRC users can ask of the program by private message: the commands, the player list, a
// player's statistics, the score, the match time, the last match and the best players of the
// match history, and (with the admin password) a command for the game server's console.
// Messages said in a channel are only shown in the IRC window. Answers go through the IRC
// client; relayed console commands, wrong passwords and lock-outs are written to the audit log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "console/command_queue.h"
#include "history/history_keeper.h"
#include "irc/channels.h"
#include "irc/sender_window.h"
#include "irc/users.h"
#include "matchlog/match_log.h"
#include "platform/audit_log.h"
#include "platform/clock.h"
#include "reporting/announcer.h"
#include "reporting/irc_output.h"
#include "reporting/token.h"

namespace reporting {

// The audit log's file: vexmoor-audit.log in the settings file's directory.
std::string auditLogPath(const std::string& settingsPath);

class ChatCommands {
 public:
  // Wrong admin passwords a sender's host may give in kLockoutMs before its "rcon" messages
  // are ignored for the rest of that time. The host, not user@host: the user name is the
  // sender's to change.
  static constexpr int kMaxWrongPasswords = 5;
  static constexpr std::int64_t kLockoutMs = 10 * 60 * 1000;
  // Wrong passwords from all senders together in kLockoutMs before the relay is shut for
  // everyone for kLockoutMs: many hosts cannot share out the guessing.
  static constexpr int kMaxWrongPasswordsEverywhere = 20;
  // The commands and the rcon relay are answered this often per sender in kAnswerWindowMs;
  // more answers are dropped without a word.
  static constexpr int kMaxAnswers = 5;
  static constexpr std::int64_t kAnswerWindowMs = 15 * 1000;
  // The bytes an answer from the history is built to: what an IRC line leaves for the text
  // beside a long prefix (":nick!user@host ") and a long nick to send to. Player names in the
  // best players' answer are cut to kNameBytes, so that five fit.
  static constexpr std::size_t kHistoryAnswerBytes = 350;
  static constexpr std::size_t kNameBytes = 32;
  // Questions to the history not yet answered, from all senders together: past this a slow
  // store is not asked more, and the sender is told it cannot be read right now.
  static constexpr int kMaxHistoryQuestions = 32;

  ChatCommands(IrcOutput& irc, Announcer& announcer, console::CommandQueue& console,
               const matchlog::MatchLog& log, const config::AppSettings& settings,
               platform::Clock& clock, platform::AuditLog& audit);
  ChatCommands(const ChatCommands&) = delete;
  ChatCommands& operator=(const ChatCommands&) = delete;

  // The IRC client's OnMessage: channel is nullptr for a private message.
  void ircClientMessage(irc::TUser* user, irc::TChannel* channel, const std::string& content);
  // The IRC session ended: the history's answers still due to its senders are not sent.
  void ircSessionEnded();

  // The match history that !last and !top ask; none when the settings turn it off or name none
  // that can be used. Its answers arrive later, on the event loop.
  history::HistoryKeeper* history = nullptr;

  std::function<void(const std::string& line)> ircWindowLine;  // a line for the IRC window

 private:
  void rcon(const irc::TUser& user, const std::string& content);
  void stats(const irc::TUser& user);
  void score(const irc::TUser& user);
  void time(const irc::TUser& user);
  void last(const irc::TUser& user);
  void top(const irc::TUser& user);
  // Without a history to ask, the sender is told why; false when there is one.
  bool saidNoHistory(const irc::TUser& user);
  // Asks the history on the sender's behalf, within its share of answers; the text made of the
  // store's answer is said to the sender's nick when it arrives, unless the IRC session has
  // ended meanwhile or these commands are gone. Why the store could not answer is shown in the
  // IRC window.
  template <typename V>
  void askHistory(const irc::TUser& user,
                  std::function<history::Answer<V>(history::Store&)> question,
                  std::function<std::string(const history::Answer<V>&)> text);
  // Says text to the sender while registered and within its share of answers; false when it
  // was not said.
  bool answer(const irc::TUser& user, std::string_view text);
  // True while registered and within the sender's share of answers, which it counts.
  bool mayAnswer(const irc::TUser& user);
  // False when the sender has had its share of answers; counts the answer otherwise.
  bool answerAllowed(const irc::TUser& user);
  // A wrong password counted for the host and for everyone, with the notices of a lock-out;
  // the end of the lock-out it starts, or 0.
  std::int64_t countWrongPassword(const std::string& host, std::int64_t now);
  // False when the entry could not be written.
  bool writeAudit(const irc::TUser& user, std::string_view command, bool sent);
  // False (and said once in the IRC window) when the audit log cannot be written.
  bool audited(std::string_view entry);
  void addLine(const std::string& line);

  IrcOutput& irc_;
  Announcer& announcer_;
  console::CommandQueue& console_;
  const matchlog::MatchLog& log_;
  const config::AppSettings& settings_;
  platform::Clock& clock_;
  platform::AuditLog& audit_;
  Token token_;
  irc::SenderWindow wrongPasswords_{kMaxWrongPasswords, kLockoutMs};
  irc::SenderWindow wrongPasswordsEverywhere_{kMaxWrongPasswordsEverywhere, kLockoutMs};
  std::int64_t relayShutUntilMs_ = 0;
  // The hosts told of their lock-out: each is told once, not at every message it sends.
  irc::SenderWindow lockTold_{1, kLockoutMs};
  irc::SenderWindow answers_{kMaxAnswers, kAnswerWindowMs};
  bool auditFailureShown_ = false;  // until a write succeeds again
  std::uint64_t ircSession_ = 0;    // counts the IRC sessions ended
  int historyQuestions_ = 0;        // asked and not yet answered
  // The history's answers hold it weakly: one that arrives after these commands is dropped.
  std::shared_ptr<ChatCommands*> self_ = std::make_shared<ChatCommands*>(this);
};

}  // namespace reporting
