/*
 * Holds what the main window shows as plain values that a view reads back. A setter stores first
 * and then calls the changed callback, if one is set, so the view finds the new state; the status
 * bar update fills its three panels from the match log and reports once for all of them.
 */
#include "app/main_window_model.h"

#include <utility>

#include "matchlog/event_text.h"

namespace app {

void MainWindowModel::UpdateStatusBar() {
  // Refreshed at almost every match event: the panels are written over in their own room.
  const matchlog::ServerPicture& server = log_.server;
  const auto& names = server.TeamNames;
  using matchlog::NumberText;
  const auto playersIn = [this](const matchlog::PlayerGrid& grid) {
    return log_.grids.playersIn(grid);
  };
  matchlog::assignParts(panels_[PanelPlayers], NumberText(log_.players.DaddlerCount()), "/",
                        server.MaxPlayers, " Players");
  // Team 0 comes last: 3 against 4 with one observer reads "3 Storm 4 Inferno 1 Observer".
  matchlog::assignParts(panels_[PanelTeams], NumberText(playersIn(log_.grids.GridBlue)), " ",
                        names[1], " ", NumberText(playersIn(log_.grids.GridRed)), " ", names[2],
                        " ", NumberText(playersIn(log_.grids.GridNoTeam)), " ", names[0], " ");
  matchlog::assignParts(panels_[PanelScore], server.MissionName, " (", server.MissionType,
                        "): ", names[1], " ", NumberText(log_.match.teamScore(1)), " - ", names[2],
                        " ", NumberText(log_.match.teamScore(2)));
  report();
}

std::string_view MainWindowModel::teamCaption(int team) const {
  // Keeps the index within the three names; -1 or 3 gives an empty caption.
  if (team < 0 || team > 2) return {};
  const std::string& name = log_.server.TeamNames[team];
  return name.empty() ? matchlog::kDefaultTeamNames[team] : name;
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
