// The tagged queries by which the program asks the console for its script variables: each is
// an echo of the session token, a tag and the values, so the reply can be told from everything
// else the console prints.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console {

// A fresh session token: ten decimal digits from the secure random source, so no stray
// number in a log line can pass for one.
std::string drawSessionToken();

// The line carries the token: it answers one of this session's queries.
bool requested(std::string_view line, std::string_view token);

// The six queries of the start-up, in the order they are sent.
std::vector<std::string> startupQueries(std::string_view token);
std::string missionQuery(std::string_view token);
// One part per mission type, all in one command.
std::string hostTypeNameQuery(std::string_view token, int typeCount);
// One part per (type index, mission index).
std::string hostMissionFileQuery(std::string_view token,
                                 const std::vector<std::pair<int, int>>& missions);
std::string enableEchoQuery(std::string_view token);
// The anti-idle echo, whose answer shows that the console still listens.
std::string antiIdleQuery(std::string_view token);

}  // namespace console
