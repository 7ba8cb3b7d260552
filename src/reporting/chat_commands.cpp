/*
 * Answers private IRC messages and relays admin commands to the game server's console.
 * ircClientMessage takes the first word with the shared token_, and the handler it picks reads its
 * own words from the same splitter, so the order of the token calls matters. Replies pass a share
 * counted per sender before they reach irc_ or the announcer. rcon puts the lock-out counts and
 * the audit log ahead of the console queue. The history commands finish later, in a callback that
 * first checks that this object and the IRC session still stand.
 */
#include "reporting/chat_commands.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "config/settings_path.h"
#include "irc/outgoing.h"
#include "matchlog/event_text.h"
#include "matchlog/statistics_columns.h"
#include "platform/constant_time.h"
#include "platform/utf8.h"

namespace reporting {
namespace {

// Senders are told apart by their host, so that a new nick or user name does not give a fresh
// share.
std::string senderOf(const irc::TUser& user) {
  const std::string& address = user.Address();
  // Without an address the nick is the key. Otherwise what follows the last "@" is taken:
  // "nova@host" gives "host", and an address with no "@" is used whole.
  if (address.empty()) return user.Nick();
  const std::size_t at = address.rfind('@');
  return at == std::string::npos ? address : address.substr(at + 1);
}

constexpr std::string_view kRconSyntax = "Syntax: rcon PASSWORD COMMAND";
constexpr std::string_view kHelp =
    "Commands: !players, !stats NAME, !score, !time, !last, !top [kills|caps|score], !help; "
    "admins: rcon PASSWORD COMMAND";

constexpr std::string_view kHistoryOff = "The match history is off on this server";
constexpr std::string_view kHistoryUnavailable =
    "The match history is not available on this server";
// The store's own words name files and hosts of the server: they stay on its console.
constexpr std::string_view kHistoryUnreadable = "The match history cannot be read right now";
constexpr std::string_view kTopSyntax = "Syntax: !top [kills|caps|score]";

// An answer that failed for another reason than a history with nothing in it yet.
template <typename T>
bool unreadable(const history::Answer<T>& found) {
  // An error of kind empty is let through, so that the callers reach their "No match" texts
  // instead of reporting a failure.
  return found.error && found.error->kind != history::StoreError::Kind::empty;
}

// "just now", "N min ago", "N h ago" up to two days, then "N days ago".
std::string agoText(history::UnixTime seconds) {
  // The bounds are tried in rising order and the divisions round down: 3599 gives "59 min ago",
  // 172799 gives "47 h ago" and 172800 gives "2 days ago", so "1 days ago" cannot occur.
  if (seconds < 60) return "just now";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min ago";
  if (seconds < 48 * 3600) return std::to_string(seconds / 3600) + " h ago";
  return std::to_string(seconds / 86400) + " days ago";
}

std::string lastMatchText(const history::Answer<std::vector<history::MatchRecord>>& found,
                          history::UnixTime now) {
  if (unreadable(found)) return std::string(kHistoryUnreadable);
  // This check has to precede front(), which needs at least one record. A match that ended 150
  // seconds ago is then reported as "Last match (2 min ago)".
  if (found.value.empty()) return "No match in the history yet";
  const history::MatchRecord& match = found.value.front();
  return "Last match (" + agoText(now - match.endedAt) + "): " + history::resultLine(match);
}

// "Top kills of the last 30 days: 1. Razor 12 (3 matches), 2. Nova 9 (1 match)".
std::string leadersText(history::Ranking ranking,
                        const history::Answer<std::vector<history::Leader>>& found) {
  if (unreadable(found)) return std::string(kHistoryUnreadable);
  const std::string days = std::to_string(history::kLeaderDays);
  if (found.value.empty()) return "No match in the last " + days + " days";
  std::string text = "Top ";
  text.append(history::rankingName(ranking)).append(" of the last ").append(days).append(" days:");
  int place = 0;
  for (const history::Leader& leader : found.value) {
    ++place;
    text.append(place == 1 ? " " : ", ").append(std::to_string(place)).append(". ");
    text.append(irc::cutToFit(leader.name, ChatCommands::kNameBytes)).append(" ");
    text.append(std::to_string(leader.value)).append(" (").append(std::to_string(leader.matches));
    text.append(leader.matches == 1 ? " match)" : " matches)");
  }
  return text;
}

// Whole minutes, rounded up.
std::int64_t minutesUp(std::int64_t ms) {
  // 60000 gives 1 and 60001 gives 2. Even 1 ms gives 1, so a lock-out that is still running is not
  // announced as 0 minutes.
  return (ms + 59999) / 60000;
}

// "locked for N minutes".
std::string lockedText(std::int64_t ms) {
  const std::int64_t minutes = minutesUp(ms);
  return "locked for " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// The message with its password word (the second word, which ends where the splitter's
// remainder starts) shown as "****".
// A command that sets the server's password is written down without the password: what follows
// the first "=" after the variable's name, which the game reads in any case of letters.
std::string withServerPasswordMasked(std::string_view command) {
  constexpr std::string_view kServerPassword = "$host::password";
  // The search runs on a lowered copy and the cut on the command itself, which keeps its case.
  // Lowering byte by byte leaves the length alone, so a position in one holds in the other.
  std::string lower(command);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t at = lower.find(kServerPassword);
  if (at == std::string::npos) return std::string(command);
  const std::size_t equals = command.find('=', at + kServerPassword.size());
  // Without an "=" the command sets nothing, so it is kept whole.
  if (equals == std::string_view::npos) return std::string(command);
  // All that follows the "=" goes, not just the value: "$Host::Password = abc; x" becomes
  // "$Host::Password = ****".
  return std::string(command.substr(0, equals + 1)) + " ****";
}

std::string masked(const std::string& content, const std::string& password,
                   std::string_view remainder) {
  if (password.empty()) return content;
  // The place is counted from the end, not searched for, since the password may also occur
  // earlier. In "rcon con say hi" the remainder is " say hi", so the start is 15 - 7 - 3 = 5 and
  // the result "rcon **** say hi"; a search would find the "con" inside "rcon".
  const std::size_t start = content.size() - remainder.size() - password.size();
  return content.substr(0, start) + "****" + std::string(remainder);
}

// The player's name, then "|CAPTION:" and the value in three places for each column, the
// captures first.
std::string statsLine(const matchlog::DaddlerType& e) {
  // The line opens with the team's colour code, and the \x03 at its end switches the colour off
  // again.
  std::string line(matchlog::TeamColor(e.Team));
  line.append(e.Name).append(" ");
  const auto append = [&](const matchlog::StatisticsColumn& column) {
    matchlog::appendParts(line, "|", column.caption, ":");
    matchlog::appendRightAligned(line, matchlog::NumberText(column.of(e)), 3);
  };
  append(matchlog::kStatisticsColumns[matchlog::kCapturesColumn]);
  for (std::size_t i = 0; i < matchlog::kStatisticsColumns.size(); ++i) {
    if (i != matchlog::kCapturesColumn) append(matchlog::kStatisticsColumns[i]);
  }
  return line.append("\x03");
}

}  // namespace

std::string auditLogPath(const std::string& settingsPath) {
  return config::fileBesideSettings(settingsPath, "vexmoor-audit.log");
}

ChatCommands::ChatCommands(IrcOutput& irc, Announcer& announcer, console::CommandQueue& console,
                           const matchlog::MatchLog& log, const config::AppSettings& settings,
                           platform::Clock& clock, platform::AuditLog& audit)
    : irc_(irc),
      announcer_(announcer),
      console_(console),
      log_(log),
      settings_(settings),
      clock_(clock),
      audit_(audit) {}

void ChatCommands::addLine(const std::string& line) {
  // The callback may be unset, in which case the line is dropped.
  if (ircWindowLine) ircWindowLine(line);
}

void ChatCommands::ircClientMessage(irc::TUser* user, irc::TChannel* channel,
                                    const std::string& content) {
  if (!user) return;
  if (channel) {
    addLine("[" + channel->Name() + "] <" + user->Nick() + "> " + content);
    return;
  }
  // FirstToken starts the splitter on this message, and the handlers continue from there with
  // NextToken. Only the command word is lowered here, so "!Stats" works and the arguments stay as
  // typed.
  const std::string command = platform::lowerCase(token_.FirstToken(content));
  // This branches off before the message is shown, because the line below would put the password
  // in the IRC window. rcon shows its own masked form.
  if (command == "rcon") return rcon(*user, content);
  addLine("Message from <" + user->Nick() + "> " + content);
  if (command == "!players") {
    answer(*user, playerCountText(log_));
  } else if (command == "!stats") {
    stats(*user);
  } else if (command == "!score") {
    score(*user);
  } else if (command == "!time") {
    time(*user);
  } else if (command == "!last") {
    last(*user);
  } else if (command == "!top") {
    top(*user);
  } else if (command == "!help") {
    answer(*user, kHelp);
  }
}

void ChatCommands::ircSessionEnded() {
  // A history question carries the number it was asked under. Raising it makes the callback drop
  // the answer, even if a new session is registered by then.
  ++ircSession_;
}

void ChatCommands::rcon(const irc::TUser& user, const std::string& content) {
  const std::string password = token_.NextToken();
  // This has to come before the next NextToken: masked() needs the remainder that begins right
  // after the password.
  addLine("Message from <" + user.Nick() + "> " + masked(content, password, token_.Remainder()));
  const std::string word = token_.NextToken();  // as typed: only "say" itself is special
  std::string arguments = token_.RestOfText();

  // Neither compared nor counted: a message without a command gets the syntax, whatever its
  // password.
  if (word.empty()) {
    answer(user, kRconSyntax);
    return;
  }
  const std::string host = senderOf(user);
  const std::int64_t now = clock_.nowMs();
  // Locked out: not even compared, and told so once.
  std::int64_t lockedUntil = relayShutUntilMs_;
  if (wrongPasswords_.full(host, now)) {
    lockedUntil = std::max(lockedUntil, wrongPasswords_.freeAt(host));
  }
  if (now < lockedUntil) {
    // The host is marked as told only if the answer was really said. One dropped for lack of a
    // share or a registered session is tried again at the next message.
    if (!lockTold_.full(host, now) && answer(user, lockedText(lockedUntil - now))) {
      lockTold_.add(host, now);
    }
    return;
  }
  // The comparison takes the same time wherever the texts differ, so the delay does not show how
  // much of the password matched. A right password leaves the counts of wrong ones as they are.
  if (!platform::equalInConstantTime(password, settings_.rconpassword)) {
    audited("<" + user.Nick() + "> " + user.Address() + ": wrong password");
    const std::int64_t lockEnd = countWrongPassword(host, now);
    if (lockEnd == 0) {
      answer(user, "wrong password");
    } else if (answer(user, "wrong password; " + lockedText(lockEnd - now))) {
      lockTold_.add(host, now);
    }
    return;
  }

  // The nick goes in front so that the text names its speaker: "say hello" from Nova becomes "say
  // Nova (IRC): hello", with the colon in bold.
  if (word == "say") arguments = user.Nick() + " (IRC)\x02:\x02 " + arguments;
  const std::string line = word + " " + arguments;
  // Read once, so that the audit entry and the branch below agree on whether the command was sent.
  const bool connected = console_.connected();
  // Nothing goes to the console that the audit log does not hold.
  if (!writeAudit(user, line, connected)) {
    answer(user, "Not relayed: the audit log cannot be written");
    return;
  }
  if (!connected) {
    answer(user, "not sent: the console is not connected");
    return;
  }
  console_.SendRconCmd(line);
  // The command is already queued here. If the sender's share is used up, only this confirmation
  // is lost.
  answer(user, "sent: " + withServerPasswordMasked(line));
}

std::int64_t ChatCommands::countWrongPassword(const std::string& host, std::int64_t now) {
  std::int64_t lockEnd = 0;
  // Added before the test, so the fifth wrong password itself starts the lock-out.
  wrongPasswords_.add(host, now);
  if (wrongPasswords_.full(host, now)) {
    lockEnd = wrongPasswords_.freeAt(host);
    const std::int64_t minutes = minutesUp(lockEnd - now);
    const std::string notice =
        "Ignoring rcon messages from " + host + " for " + std::to_string(minutes) +
        " min: " + std::to_string(kMaxWrongPasswords) + " wrong passwords within " +
        std::to_string(kLockoutMs / 60000) + " minutes";
    addLine("*** " + notice);
    audited(notice);
  }
  const std::string everyone;  // the one key of the count over all senders
  wrongPasswordsEverywhere_.add(everyone, now);
  if (!wrongPasswordsEverywhere_.full(everyone, now)) return lockEnd;
  // The count over all senders starts again from nothing. While the relay is shut rcon returns
  // before counting, so the next shut-down takes another twenty wrong passwords.
  wrongPasswordsEverywhere_.clear();
  lockTold_.clear();  // everyone learns of the new lock-out
  relayShutUntilMs_ = now + kLockoutMs;
  const std::string notice =
      "Ignoring rcon messages from everyone for " + std::to_string(kLockoutMs / 60000) +
      " min: " + std::to_string(kMaxWrongPasswordsEverywhere) + " wrong passwords within " +
      std::to_string(kLockoutMs / 60000) + " minutes";
  addLine("*** " + notice);
  audited(notice);
  // The host's own lock-out may end at another time than the general one; the sender is told the
  // later end.
  return std::max(lockEnd, relayShutUntilMs_);
}

bool ChatCommands::writeAudit(const irc::TUser& user, std::string_view command, bool sent) {
  std::string entry = "<" + user.Nick() + "> " + user.Address() + ": ";
  entry.append(withServerPasswordMasked(command));
  if (!sent) entry.append(" [not sent: the console is not connected]");
  return audited(entry);
}

bool ChatCommands::audited(std::string_view entry) {
  const auto failure = audit_.append(entry);
  if (!failure) {
    // A successful write arms the notice again, so a later run of failures is announced once more.
    auditFailureShown_ = false;
    return true;
  }
  if (!auditFailureShown_) {
    auditFailureShown_ = true;
    addLine("*** Cannot write the audit log " + audit_.path() + ": " + *failure);
  }
  return false;
}

bool ChatCommands::answerAllowed(const irc::TUser& user) {
  const std::string sender = senderOf(user);
  const std::int64_t now = clock_.nowMs();
  // A refused request is not added, so a sender that keeps asking does not lengthen its own wait.
  if (answers_.full(sender, now)) return false;
  // A true result has used up one answer, so this is called once per reply.
  answers_.add(sender, now);
  return true;
}

bool ChatCommands::mayAnswer(const irc::TUser& user) {
  // Registration is tested first, so that no share is spent on an answer that cannot go out.
  return irc_.isRegistered() && answerAllowed(user);
}

bool ChatCommands::answer(const irc::TUser& user, std::string_view text) {
  if (!mayAnswer(user)) return false;
  irc_.Say(user.Nick(), text);
  return true;
}

void ChatCommands::stats(const irc::TUser& user) {
  // The answer is counted here, so the reply at the end goes straight to irc_.Say; answer() would
  // count it a second time.
  if (!mayAnswer(user)) return;  // before the table is searched
  // The words as typed, lowered as one text: a name is UTF-8 or not as a whole.
  std::string typed = token_.NextToken();
  const std::string rest = token_.RestOfText();
  if (!rest.empty()) typed.append(" ").append(rest);
  const std::string wanted = platform::lowerCase(typed);

  std::string text;
  if (wanted.empty()) {
    text = "Syntax: !stats PlayerName";
  } else {
    text = "Player \x02" + wanted + "\x02 not found.";
    const matchlog::PlayerTable& table = log_.players;
    // The table is counted from 1. The whole name has to match apart from case, and the first
    // match wins.
    for (int i = 1; i <= table.DaddlerCount(); ++i) {
      if (platform::lowerCase(table.entry(i).Name) == wanted) {
        text = statsLine(table.entry(i));
        break;
      }
    }
  }
  irc_.Say(user.Nick(), text);
}

void ChatCommands::score(const irc::TUser& user) {
  const std::string& mission = log_.server.MissionName;
  // Both an empty name and kUnknownMission stand for no mission, and a score text built from
  // either would name none.
  if (mission.empty() || mission == matchlog::kUnknownMission) {
    answer(user, "No mission known yet");
    return;
  }
  std::string text;
  appendScoreText(text, log_);
  answer(user, text);
}

void ChatCommands::time(const irc::TUser& user) {
  // The registered state is not asked here: PostLine decides for itself whether the line is sent,
  // and echoes it either way.
  if (!answerAllowed(user)) return;
  const std::int32_t minutes = log_.match.MatchMinutes;
  announcer_.PostLine(user.Nick(), "\x02" + std::to_string(minutes) + "\x02" +
                                       (minutes == 1 ? " min played" : " mins played"));
}

bool ChatCommands::saidNoHistory(const irc::TUser& user) {
  // Callers ask this before they use history, which may be null. The result is true even when the
  // explanation was dropped for lack of a share.
  if (history) return false;
  answer(user, settings_.history ? kHistoryUnavailable : kHistoryOff);
  return true;
}

template <typename V>
void ChatCommands::askHistory(const irc::TUser& user,
                              std::function<history::Answer<V>(history::Store&)> question,
                              std::function<std::string(const history::Answer<V>&)> text) {
  // The share is spent when the question is asked, so the Say calls below and in the callback are
  // not counted again.
  if (!mayAnswer(user)) return;
  if (historyQuestions_ >= kMaxHistoryQuestions) {
    irc_.Say(user.Nick(), kHistoryUnreadable);
    return;
  }
  ++historyQuestions_;
  // The sender's record may be gone by the answer (a quit, the end of the session): its nick
  // is kept instead.
  history->ask<history::Answer<V>>(
      std::move(question),
      [alive = std::weak_ptr<ChatCommands*>(self_), session = ircSession_, nick = user.Nick(),
       text = std::move(text)](history::Answer<V> found) {
        const std::shared_ptr<ChatCommands*> commands = alive.lock();
        if (!commands) return;
        ChatCommands& chat = **commands;
        // The place is given back before the returns below; otherwise questions from ended
        // sessions would fill the 32 places for good.
        --chat.historyQuestions_;
        if (unreadable(found)) {
          chat.addLine("*** The match history could not answer " + nick + ": " +
                       found.error->text);
        }
        if (chat.ircSession_ != session || !chat.irc_.isRegistered()) return;
        // Declared outside the call because the view from oneLine may point into it until Say
        // returns.
        std::string copy;
        chat.irc_.Say(nick, irc::cutToFit(oneLine(text(found), copy), kHistoryAnswerBytes));
      });
}

void ChatCommands::last(const irc::TUser& user) {
  if (saidNoHistory(user)) return;
  using Found = history::Answer<std::vector<history::MatchRecord>>;
  // Taken at the time of asking, so a slow store does not make the match look older.
  const history::UnixTime now = history->now();
  askHistory<std::vector<history::MatchRecord>>(
      user, [](history::Store& store) { return store.recentMatches(0, 1); },
      [now](const Found& found) { return lastMatchText(found, now); });
}

void ChatCommands::top(const irc::TUser& user) {
  if (saidNoHistory(user)) return;
  const std::string named = platform::lowerCase(token_.NextToken());
  // No word means the score ranking. A word that names no ranking leaves the optional empty and
  // gets the syntax, without a question to the store.
  const std::optional<history::Ranking> ranking =
      named.empty() ? history::Ranking::score : history::rankingNamed(named);
  if (!ranking) {
    answer(user, kTopSyntax);
    return;
  }
  using Found = history::Answer<std::vector<history::Leader>>;
  // The conversion comes before the product, so the seconds are computed in UnixTime's own type.
  // For 30 days the range starts 2592000 seconds before now.
  const history::UnixTime since = history->now() - history::UnixTime(history::kLeaderDays) * 86400;
  askHistory<std::vector<history::Leader>>(
      user,
      [ranking = *ranking, since](history::Store& store) {
        return store.leaders(ranking, since, history::kLeaderCount);
      },
      [ranking = *ranking](const Found& found) { return leadersText(ranking, found); });
}

}  // namespace reporting
