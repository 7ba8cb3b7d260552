// What the console has told us about the game server; read by the match log and the views.
#pragma once

#include <array>
#include <string>

namespace matchlog {

// What a console session calls the teams until the server names them.
inline const std::array<std::string, 3> kDefaultTeamNames = {"Observer", "Storm", "Inferno"};

// The mission's name from a session's start until the console reports one.
inline constexpr std::string_view kUnknownMission = "?";

struct ServerPicture {
  std::string ServerName;
  std::string MaxPlayers;                // the server's player limit as text
  std::array<std::string, 3> TeamNames;  // 0 observer, 1 and 2 the teams
  std::string MissionName;
  std::string MissionType;
};

}  // namespace matchlog
