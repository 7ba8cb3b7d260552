/*
 * Builds console script commands as plain text, each an echo that opens with the session token.
 * One helper writes the opening and the query functions supply the rest, from the tag to the
 * closing bracket. Values stay as script variable names, so the console fills them in when it runs
 * the command.
 */
#include "console/tagged_queries.h"

#include "platform/secure_random.h"

namespace console {
namespace {

// Leaves the quoted string open, so the text passed in must close both the quote and the call:
// token 1234567890 with the anti-idle text gives echo("+1234567890+Anti-Idle+");
std::string tagged(std::string_view token, std::string_view textAfterToken) {
  std::string query = "echo(\"+";
  query.append(token).append(textAfterToken);
  return query;
}

}  // namespace

std::string drawSessionToken() {
  return std::to_string(platform::secureRandomBetween(1000000000u, 2147483646u));
}

bool requested(std::string_view line, std::string_view token) {
  // An empty token would be found in every line, so it is ruled out first.
  return !token.empty() && line.find(token) != std::string_view::npos;
}

std::vector<std::string> startupQueries(std::string_view token) {
  return {
      tagged(token, "+Hostname+: \"@$Host::GameName);"),
      tagged(token, "+MaxPlayers+: \"@$Host::MaxPlayers);"),
      tagged(token,
             "+TeamNames+: \"@gettaggedstring($teamname[0])@\":\"@gettaggedstring($teamname[1])"
             "@\":\"@gettaggedstring($teamname[2]));"),
      tagged(token, "+Score+: \"@$TeamScore[1]@\":\"@$TeamScore[2]);"),
      missionQuery(token),
      tagged(token, "+TypeMissionCount+: \"@$HostTypeCount@\":\"@$HostMissionCount);"),
  };
}

std::string missionQuery(std::string_view token) {
  return tagged(token, "+Mission+: \"@$missionname@\":\"@$currentmissiontype);");
}

std::string hostTypeNameQuery(std::string_view token, int typeCount) {
  std::string query = tagged(token, "+HostTypeName+: \"");
  // Type 0 adds @"|"@$HostTypeName[0]@":"@$HostMissionCount[0]; a count of zero leaves just the
  // tag, still a complete command.
  for (int type = 0; type < typeCount; ++type) {
    const std::string index = std::to_string(type);
    query.append("@\"|\"@$HostTypeName[").append(index).append("]@\":\"@$HostMissionCount[");
    query.append(index).append("]");
  }
  return query + ");";
}

std::string hostMissionFileQuery(std::string_view token,
                                 const std::vector<std::pair<int, int>>& missions) {
  std::string query = tagged(token, "+HostMissionFile+: \"");
  // The pair (0, 3) adds @"|0,3:"@$HostMissionFile[$HostMission[0,3]], so the reply carries the
  // pair beside its file.
  for (const auto& [type, mission] : missions) {
    const std::string pair = std::to_string(type) + "," + std::to_string(mission);
    query.append("@\"|").append(pair).append(":\"@$HostMissionFile[$HostMission[");
    query.append(pair).append("]]");
  }
  return query + ");";
}

std::string enableEchoQuery(std::string_view token) {
  return tagged(token, "+enable_echo+\");");
}

std::string antiIdleQuery(std::string_view token) {
  return tagged(token, "+Anti-Idle+\");");
}

}  // namespace console
