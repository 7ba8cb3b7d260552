#include "console/reply_dispatcher.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/tagged_queries.h"
#include "lookup/text_search.h"
#include "matchlog/statistics_columns.h"
#include "platform/whole_number.h"

namespace console {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kOwnEcho = "echo(\"+";
constexpr std::size_t kOwnEchoAnchor = kOwnEcho.find('"');  // its quote, rare in console text
constexpr std::string_view kPayloadMarker = ": ";
constexpr std::string_view kPasswordPrompt = "Password";

// The fields of the player list and statistics lines, each named by its marker.
constexpr std::string_view kNameMarker = "name: ";
constexpr std::string_view kTeamMarker = "team: ";
constexpr std::string_view kClientMarker = "client: ";
constexpr std::string_view kPlayerMarker = "player: ";
constexpr std::string_view kStatusMarker = "status: ";
constexpr std::string_view kStatsMarker = "stats: ";
constexpr std::string_view kDataMarker = "data: ";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != npos;
}

// A reply's values start after its first ": ".
std::string_view payloadOf(std::string_view line) {
  const std::size_t at = line.find(kPayloadMarker);
  return at == npos ? std::string_view{} : line.substr(at + kPayloadMarker.size());
}

// The text up to the first ":" (all of it when there is none); the rest follows the ":".
std::string_view takeField(std::string_view& rest) {
  const std::size_t colon = rest.find(':');
  const std::string_view field = rest.substr(0, colon);
  rest = colon == npos ? std::string_view{} : rest.substr(colon + 1);
  return field;
}

// The value after `start` up to the separator character in front of `end`; nothing when a
// marker is missing or the value would run backwards.
std::optional<std::string_view> fieldBetween(std::string_view line, std::string_view start,
                                             std::string_view end) {
  const std::size_t from = line.find(start);
  if (from == npos) return std::nullopt;
  const std::size_t valueStart = from + start.size();
  const std::size_t to = line.find(end, valueStart);
  if (to == npos || to < valueStart + 1) return std::nullopt;
  return line.substr(valueStart, to - 1 - valueStart);
}

// Statistics values: a value that is no whole number counts as 0.
std::int32_t lenient(std::string_view text) {
  return platform::parseWholeNumber(text).value_or(0);
}

}  // namespace

std::string passwordRefusedInFile(std::string_view settingsPath) {
  return "The game server refused the admin password; check rconpassword= in " +
         std::string(settingsPath) + ".";
}

ReplyDispatcher::ReplyDispatcher(SessionFlags& flags, ConsoleDisplay& display,
                                 CommandQueue& commands, MissionCatalogue& catalogue,
                                 matchlog::MatchLog& log, const config::AppSettings& settings)
    : flags_(flags),
      display_(display),
      commands_(commands),
      catalogue_(catalogue),
      log_(log),
      settings_(settings) {
  // The flag is ours; the player table adds unknown clients while it is set.
  log_.players.watchQueryingPlayers(flags_.QueryingPlayers);
}

void ReplyDispatcher::sessionStarted(std::string token) {
  token_ = std::move(token);
  LastReportedType.clear();
  passwordRefused_ = false;
  lineEndsSincePassword_ = 0;
}

void ReplyDispatcher::Investigate(std::string_view line) {
  // Every console line passes here: the session's steps run only while they can matter. Past
  // the login, a line can only be a reply when the session has a token.
  const bool stepsMatter = flags_.loginPhase() || !token_.empty() || flags_.QueryingPlayers;
  if (stepsMatter && takenBySessionSteps(line)) return;
  if (matchLogLine) matchLogLine(line);
}

void ReplyDispatcher::InvestigatePrompt(std::string_view unfinished) {
  if (flags_.loginPhase() || !token_.empty() || flags_.QueryingPlayers) {
    takenBySessionSteps(unfinished);
  }
}

bool ReplyDispatcher::takenBySessionSteps(std::string_view line) {
  if (flags_.loginPhase() || !token_.empty()) {
    // The console's echo of our own query holds the tag and the token too: never a reply.
    if (!lookup::containsAnchored(line, kOwnEcho, kOwnEchoAnchor) && !login(line)) reply(line);
  }
  if (flags_.QueryingPlayers) {
    // A statistics line names its client too; it is told from a player line by its marker.
    if (contains(line, kStatsMarker)) {
      statisticsLine(line);
      return true;
    }
    if (contains(line, kClientMarker)) {
      playerLine(line);
      return true;
    }
  }
  return false;  // the login and the replies leave the line to the match log too
}

bool ReplyDispatcher::login(std::string_view line) {
  if (!flags_.loginPhase()) return false;
  if (refusal(line)) return true;
  if (contains(line, kPasswordPrompt)) {
    if (passwordPromptArrived) passwordPromptArrived();
    // The same prompt is handed over at every chunk end until its line ends; a prompt after
    // a line end asks again: the password was wrong.
    if (flags_.PasswordSent && lineEndsSincePassword_ > 0) refuse();
    if (flags_.PasswordSent || passwordRefused_) return true;
    commands_.SendRconCmd(settings_.rconpassword);
    if (loginShown) loginShown("T2: " + settings_.server + ":" + settings_.rconport);
    flags_.PasswordSent = true;
    lineEndsSincePassword_ = 0;
    return true;
  }
  if (flags_.PasswordSent) {
    if (!passwordRefused_) connectedStep();
    return true;
  }
  return false;
}

bool ReplyDispatcher::refusal(std::string_view line) {
  if (!flags_.PasswordSent) return false;
  // The prompt has no line end, so the console's answer may follow it on its line.
  const std::size_t prompt = line.rfind(kPasswordPrompt);
  if (prompt != npos) {
    const std::size_t answer = line.find_first_not_of(": ", prompt + kPasswordPrompt.size());
    line = answer == npos ? std::string_view{} : line.substr(answer);
  }
  if (!line.starts_with("Nope") && !line.starts_with("Too many tries")) return false;
  refuse();
  return true;
}

void ReplyDispatcher::refuse() {
  if (passwordRefused_) return;
  passwordRefused_ = true;
  show(passwordRefusedText_);
  if (passwordWasRefused) passwordWasRefused();
}

void ReplyDispatcher::connectedStep() {
  if (posted) posted("Connected to Tribes 2 Server");
  flags_.EchoDisabled = true;
  show("reading server variables...");
  show("querying player information...");
  commands_.QueueRconCmd("listplayers();");
  flags_.QueryingPlayers = true;
  if (connectedStepReached) connectedStepReached();
}

// A tagged reply is taken by the first step whose tag the line holds. A reply's values may hold
// another tag's text (a server name, say), so the steps are tried in this order.
struct ReplyDispatcher::ReplyStep {
  std::string_view tag;
  void (ReplyDispatcher::*take)(std::string_view line, std::string_view payload);
};

const ReplyDispatcher::ReplyStep ReplyDispatcher::kReplySteps[] = {
    {"+Mission+: ", &ReplyDispatcher::missionReply},
    {"+TeamNames+: ", &ReplyDispatcher::teamNamesReply},
    {"+Hostname+: ", &ReplyDispatcher::hostnameReply},
    {"+Score+: ", &ReplyDispatcher::scoreReply},
    {"+MaxPlayers+: ", &ReplyDispatcher::maxPlayersReply},
    {"+TypeMissionCount+: ", &ReplyDispatcher::typeMissionCountReply},
    {"+HostTypeName+: |", &ReplyDispatcher::hostTypeNameReply},
    {"+enable_echo", &ReplyDispatcher::enableEchoReply},
    {"+HostMissionFile+: |", &ReplyDispatcher::hostMissionFileReply},
    {"+Anti-Idle+", &ReplyDispatcher::antiIdleReply},
};

bool ReplyDispatcher::reply(std::string_view line) {
  if (!requested(line, token_)) return false;
  for (const ReplyStep& step : kReplySteps) {
    if (contains(line, step.tag)) {
      (this->*step.take)(line, payloadOf(line));
      return true;
    }
  }
  return false;
}

void ReplyDispatcher::ignored(std::string_view tag, std::string_view line) {
  show("ignored " + std::string(tag) + " reply: " + std::string(line));
}

void ReplyDispatcher::missionReply(std::string_view, std::string_view payload) {
  const std::string_view name = takeField(payload);
  log_.events.MissionLoaded(name);
  log_.server.MissionType = payload;
  show("current map: " + log_.server.MissionName + " (" + log_.server.MissionType + ")");
  if (missionReported) missionReported();
}

void ReplyDispatcher::teamNamesReply(std::string_view, std::string_view payload) {
  matchlog::ServerPicture& server = log_.server;
  server.TeamNames[0] = takeField(payload);
  server.TeamNames[1] = takeField(payload);
  server.TeamNames[2] = payload;
  show("TeamNames: " + server.TeamNames[0] + ", " + server.TeamNames[1] + ", " +
       server.TeamNames[2]);
  if (teamNamesChanged) teamNamesChanged();
  if (statusChanged) statusChanged();
}

void ReplyDispatcher::hostnameReply(std::string_view, std::string_view payload) {
  log_.server.ServerName = payload;
  show("hostname: " + log_.server.ServerName);
}

void ReplyDispatcher::scoreReply(std::string_view line, std::string_view payload) {
  const auto team1 = platform::parseWholeNumber(takeField(payload));
  const auto team2 = platform::parseWholeNumber(payload);
  if (!team1 || !team2) return ignored("Score", line);
  log_.match.TeamCapturePoints[1] = *team1;
  log_.match.TeamCapturePoints[2] = *team2;
  show("caps " + std::to_string(*team1) + ":" + std::to_string(*team2));
  if (statusChanged) statusChanged();
}

void ReplyDispatcher::maxPlayersReply(std::string_view, std::string_view payload) {
  log_.server.MaxPlayers = payload;
  show("maxplayers: " + log_.server.MaxPlayers);
  if (statusChanged) statusChanged();
}

void ReplyDispatcher::typeMissionCountReply(std::string_view line, std::string_view payload) {
  const auto types = platform::parseWholeNumber(takeField(payload));
  const auto missions = platform::parseWholeNumber(payload);
  if (!types || !missions) return ignored("TypeMissionCount", line);
  catalogue_.HostTypeCount = *types;
  catalogue_.HostMissionCount = *missions;
  const int queried = std::clamp(*types, 0, MissionCatalogue::kMaxTypes);
  // With no types, no type reply would end the start-up: end it at once.
  commands_.QueueRconCmd(queried > 0 ? hostTypeNameQuery(token_, queried)
                                     : enableEchoQuery(token_));
  show(std::to_string(*types) + " missiontypes identified.");
  catalogue_.LabelMapCount = std::to_string(*missions) + " maps available";
  show(std::to_string(*missions) + " maps available.");
}

void ReplyDispatcher::hostTypeNameReply(std::string_view, std::string_view payload) {
  for (int type = 0;; ++type) {
    const std::size_t bar = payload.find('|');
    if (bar == npos) break;
    payload.remove_prefix(bar + 1);
    const std::string_view name = takeField(payload);
    const std::size_t next = payload.find('|');
    const auto count = platform::parseWholeNumber(payload.substr(0, next));
    // The type list's position is the type index: a type without a count keeps its place.
    if (!count)
      show("HostTypeName entry " + std::string(name) + " has no map count; no maps listed");
    if (catalogue_.storeType(type, std::string(name), count.value_or(0))) {
      catalogue_.ListBoxTypes.emplace_back(name);
      if (count) show("missiontype " + std::string(name) + " identified.");
    }
  }
  for (const auto& batch : catalogue_.missionFileBatches()) {
    commands_.QueueRconCmd(hostMissionFileQuery(token_, batch));
  }
  commands_.QueueRconCmd(enableEchoQuery(token_));
}

void ReplyDispatcher::enableEchoReply(std::string_view, std::string_view) {
  flags_.EchoDisabled = false;
  show("server variables loaded.");
  show("");
}

void ReplyDispatcher::hostMissionFileReply(std::string_view, std::string_view payload) {
  std::optional<std::int32_t> lastType;
  for (;;) {
    const std::size_t bar = payload.find('|');
    if (bar == npos) break;
    payload.remove_prefix(bar + 1);
    const std::size_t comma = payload.find(',');
    lastType = platform::parseWholeNumber(payload.substr(0, comma));
    payload.remove_prefix(comma == npos ? payload.size() : comma + 1);
    const auto mission = platform::parseWholeNumber(takeField(payload));
    const std::size_t next = payload.find('|');
    const std::string_view file = payload.substr(0, next);
    if (lastType && mission) catalogue_.storeMissionFile(*lastType, *mission, std::string(file));
  }
  if (!lastType) return;
  const HostType& type = catalogue_.type(*lastType);
  if (*lastType >= 0 && *lastType < MissionCatalogue::kMaxTypes && type.name != LastReportedType) {
    show("identifying " + std::to_string(type.missionCount) + " maps for missiontype " + type.name);
    LastReportedType = type.name;
  }
}

void ReplyDispatcher::antiIdleReply(std::string_view, std::string_view) {
  if (antiIdleAnswered) antiIdleAnswered();
}

void ReplyDispatcher::playerLine(std::string_view line) {
  const auto name = fieldBetween(line, kNameMarker, kTeamMarker);
  const auto clientId = fieldBetween(line, kClientMarker, kPlayerMarker);
  const std::size_t team = line.find(kTeamMarker);
  const std::size_t status = line.find(kStatusMarker);
  if (!name || !clientId || team == npos || team + kTeamMarker.size() >= line.size() ||
      status == npos || status + kStatusMarker.size() > line.size() - 1) {
    show("skipped player line: " + std::string(line));
    return;
  }
  matchlog::PlayerRecord record;
  record.Name = *name;
  record.ClientId = *clientId;
  const std::size_t statusStart = status + kStatusMarker.size();
  record.Status = line.substr(statusStart, line.size() - 1 - statusStart);
  // A full table takes no one: the table's own notice says so, and nothing says "added".
  if (log_.players.DaddlerPosition(record, true) == 0) return;
  const std::string teamCode(1, line[team + kTeamMarker.size()]);
  if (teamCode != "0" || record.Status == matchlog::kBot)
    log_.players.TeamChanged(record, teamCode);
  show("Player " + record.Name + " added");
}

void ReplyDispatcher::statisticsLine(std::string_view line) {
  const auto clientId = fieldBetween(line, kClientMarker, kDataMarker);
  const std::size_t data = line.find(kDataMarker);
  if (!clientId || data == npos) {
    show("skipped statistics line: " + std::string(line));
    return;
  }
  // The counters' values separated by ":", the last running to the end of the line.
  const std::size_t last = matchlog::kServerCounters.size() - 1;
  std::vector<std::string_view> values;
  std::string_view rest = line.substr(data + kDataMarker.size());
  while (values.size() < last) {
    const std::size_t colon = rest.find(':');
    if (colon == npos) break;
    values.push_back(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (values.size() < last) {
    show("skipped statistics line: " + std::string(line));
    return;
  }
  values.push_back(rest);
  matchlog::PlayerRecord record;
  record.Name = matchlog::kStats;
  record.ClientId = *clientId;
  const int index = log_.players.DaddlerPosition(record, false);
  matchlog::DaddlerType& e = log_.players.entry(index);
  for (std::size_t i = 0; i < matchlog::kServerCounters.size(); ++i) {
    e.*matchlog::kServerCounters[i].counter = lenient(values[i]);
  }
  log_.players.UpdateScore(index);
  log_.players.EntryChanged(index);
}

}  // namespace console
