#include "reporting/announcer.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "matchlog/event_text.h"

namespace reporting {
namespace {

// The whole number that the text's leading digits spell, 0 when there are none; a number too
// large to hold stays at the largest.
std::int32_t leadingNumber(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      return std::numeric_limits<std::int32_t>::max();
    }
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::string playerCountText(const matchlog::MatchLog& log) {
  const matchlog::PlayerTable& players = log.players;
  const auto& names = log.server.TeamNames;
  std::string text;
  const auto bold = [&](const std::string& value) {
    text.append("\x02").append(value).append("\x02");
  };
  bold(std::to_string(players.DaddlerCount()));
  text.append("/");
  bold(log.server.MaxPlayers);
  text.append(" Players | ");
  bold(std::to_string(log.grids.playersIn(log.grids.GridBlue)));
  text.append(" ").append(names[1]).append(" ");
  bold(std::to_string(log.grids.playersIn(log.grids.GridRed)));
  text.append(" ").append(names[2]).append(" ");
  bold(std::to_string(log.grids.playersIn(log.grids.GridNoTeam)));
  text.append(" ").append(names[0]);
  return text;
}

void appendScoreText(std::string& text, const matchlog::MatchLog& log) {
  const matchlog::ServerPicture& server = log.server;
  matchlog::appendParts(text, server.MissionName, " (", server.MissionType, "): ",
                        server.TeamNames[1], " ", matchlog::NumberText(log.match.teamScore(1)),
                        " - ", server.TeamNames[2], " ",
                        matchlog::NumberText(log.match.teamScore(2)));
}

std::string_view oneLine(std::string_view text, std::string& copy) {
  // Most texts hold none of them; three vector scans beat a test of every byte.
  if (!std::memchr(text.data(), '\r', text.size()) &&
      !std::memchr(text.data(), '\n', text.size()) &&
      !std::memchr(text.data(), '\0', text.size())) {
    return text;
  }
  copy.assign(text);
  for (char& c : copy) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return copy;
}

Announcer::Announcer(IrcOutput& irc, matchlog::MatchLog& log, const config::AppSettings& settings)
    : irc_(irc), log_(log), settings_(settings) {}

void Announcer::echo(std::string_view target, std::string_view text, bool sent) {
  if (!ircWindowLine) return;
  std::string line = "[";
  line.append(target).append("] <").append(irc_.Nick()).append("> ").append(text);
  if (!sent) line.append(" (not sent)");
  ircWindowLine(line);
}

void Announcer::PostLine(std::string_view target, std::string_view text, irc::Announcement kind) {
  post(target, text, kind);
}

void Announcer::PostSoundCue(std::string_view target, std::string_view cue) {
  post(target, cue, irc::kSoundCue);
}

void Announcer::post(std::string_view target, std::string_view text, irc::Announcement kind) {
  // With no channel joined there is nowhere to send to: the line is only shown.
  const bool send = !target.empty() && !log_.timers.OutputStatString->isRunning() &&
                    !log_.timers.MapChanged->isRunning() && irc_.isRegistered();
  if (send || ircWindowLine) deliver(target, text, send, kind);
}

// Every text we send passes here: what a player or user named cannot make it a CTCP request.
void Announcer::deliver(std::string_view target, std::string_view text, bool send,
                        irc::Announcement kind) {
  const bool soundCue = kind == irc::kSoundCue;
  std::string copy;
  std::string_view line = oneLine(text, copy);
  if (!soundCue && line.starts_with('\x01')) {
    if (line.data() != copy.data()) copy.assign(line);
    for (std::size_t at = 0; at < copy.size() && copy[at] == '\x01'; ++at) copy[at] = ' ';
    line = copy;
  }
  if (send) {
    if (target == CurrentChannel) {
      irc_.Announce(target, line, kind);
    } else {
      irc_.Say(target, line);
    }
  }
  echo(target, line, send);
}

void Announcer::OutputStatStringTimer() {
  platform::Timer& timer = *log_.timers.OutputStatString;
  matchlog::MatchState& match = log_.match;
  if (match.StatLinePos >= match.StatLines.size() || !irc_.isRegistered()) {
    timer.stop();
    return;
  }
  deliver(CurrentChannel, match.StatLines[match.StatLinePos++], !CurrentChannel.empty(),
          irc::kTableRow);
  timer.stop();
  timer.setInterval(2000);
  timer.start();
}

void Announcer::MinTimer() {
  matchlog::MatchState& match = log_.match;
  if (match.MatchMinutes < std::numeric_limits<std::int32_t>::max()) ++match.MatchMinutes;
  std::int32_t every = leadingNumber(settings_.minutes);
  if (every == 0) every = 5;
  if (match.MatchMinutes % every != 0) return;

  std::string text = "\x02" + std::to_string(match.MatchMinutes) + "\x02";
  text.append(match.MatchMinutes == 1 ? " minute" : " minutes").append(" played | ");
  text.append(playerCountText(log_));
  PostLine(CurrentChannel, text);
}

void Announcer::appendTeamLine(std::string& text) const {
  matchlog::appendParts(text, log_.server.ServerName, " ");
  appendScoreText(text, log_);
}

bool Announcer::topicCanChange() const {
  return settings_.settopic && irc_.isRegistered() && !CurrentChannel.empty();
}

void Announcer::changeScoreTopic() {
  // Made only when it can be set.
  if (!topicCanChange()) return;
  scoreTopic_.clear();
  appendTeamLine(scoreTopic_);
  matchlog::appendParts(scoreTopic_, " | ", log_.match.LastResult);
  changeTopic(scoreTopic_);
}

void Announcer::changeTopic(std::string_view text) {
  if (!topicCanChange()) return;
  std::string copy;
  irc_.ChangeTopic(CurrentChannel, oneLine(text, copy));
}

void Announcer::SetTopic() {
  std::string text;
  appendTeamLine(text);
  if (!CurrentChannel.empty()) {
    changeTopic(log_.match.LastResult.empty() ? text : text + " | " + log_.match.LastResult);
  }
  LastTopic = text;
  if (statusChanged) statusChanged();
}

}  // namespace reporting
