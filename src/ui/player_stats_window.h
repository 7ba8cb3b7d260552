// The Player Stats window: the three player grids side by side, team 1, team 2 and the
// observers, each in a box captioned with its team's name. It shows the grids and the stored
// column widths, and writes a column the user resizes back into those widths.
#pragma once

#include <QGroupBox>
#include <QRect>
#include <QTableView>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "matchlog/player_grids.h"

namespace ui {

struct GridBoxes {
  QRect blue;
  QRect red;
  QRect observers;
};

// Where the three boxes go in a panel of the given size.
GridBoxes layOutGridBoxes(int width, int height);

class PlayerStatsWindow final : public QWidget {
  Q_OBJECT

 public:
  // teamCaption gives the name of team 1, 2 or 0 (the observers). The grids and the width
  // vectors must outlive the window.
  PlayerStatsWindow(matchlog::PlayerGrids& grids, std::function<std::string(int team)> teamCaption,
                    std::vector<int>& blueWidths, std::vector<int>& redWidths,
                    std::vector<int>& noTeamWidths, QWidget* parent = nullptr);

  // The view of team 1, 2 or 0, or nullptr for another number; for the player menus.
  QTableView* grid(int team) const;

 public slots:
  void refreshCaptions();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Grid {
    int team;
    QGroupBox* box;
    QTableView* view;
  };
  Grid makeGrid(int team, const char* name, matchlog::PlayerGrid& grid, std::vector<int>& widths);
  void layOut();

  std::function<std::string(int)> teamCaption_;
  std::array<Grid, 3> grids_;  // blue, red, observers
};

}  // namespace ui
