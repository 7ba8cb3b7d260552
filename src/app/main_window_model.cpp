#include "app/main_window_model.h"

#include <utility>

namespace app {

void MainWindowModel::UpdateStatusBar() {
  const matchlog::PlayerTable& players = log_.players;
  const matchlog::ServerPicture& server = log_.server;
  const auto& names = server.TeamNames;
  panels_[PanelPlayers] =
      std::to_string(players.DaddlerCount()) + "/" + server.MaxPlayers + " Players";
  panels_[PanelTeams] =
      std::to_string(matchlog::playersIn(log_.grids.GridBlue)) + " " + names[1] + " " +
      std::to_string(matchlog::playersIn(log_.grids.GridRed)) + " " + names[2] + " " +
      std::to_string(matchlog::playersIn(log_.grids.GridNoTeam)) + " " + names[0] + " ";
  panels_[PanelScore] = server.MissionName + " (" + server.MissionType + "): " + names[1] + " " +
                        std::to_string(log_.match.teamScore(1)) + " - " + names[2] + " " +
                        std::to_string(log_.match.teamScore(2));
  report();
}

void MainWindowModel::setPanel(StatusPanel panel, std::string text) {
  panels_[panel] = std::move(text);
  report();
}

void MainWindowModel::setCaption(std::string caption) {
  caption_ = std::move(caption);
  report();
}

void MainWindowModel::setActions(const MainWindowActions& actions) {
  if (actions == actions_) return;
  actions_ = actions;
  report();
}

}  // namespace app
