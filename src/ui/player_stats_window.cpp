/*
 * Builds a table view over each of the caller's three player grids, puts each in a titled box and
 * places the boxes again whenever the window changes size. The constructor makes them through
 * makeGrid(), which attaches a model, applies the stored column widths and then writes later
 * resizes back to the same vector. The titles come from a callback that is asked again on each
 * refreshCaptions().
 */
#include "ui/player_stats_window.h"

#include <QFont>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/grid_table_model.h"
#include "ui/text_decoding.h"

namespace ui {
namespace {

constexpr int kBoxTop = 2;
constexpr int kBoxLeft = 3;
constexpr int kBoxGap = 5;
constexpr int kRowHeight = 12;
constexpr int kDefaultColumnWidth = 25;
constexpr int kFontPixels = 9;

// Halves go away from zero: 38 percent of 25 is 950 / 100.0 = 9.5, which becomes 10.
int percentOf(int width, int percent) {
  // The product first, so that a half pixel is exactly a half and rounds up.
  return static_cast<int>(std::lround(width * percent / 100.0));
}

QFont gridFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Terminal"))
                   ? QFont(QStringLiteral("Terminal"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Set on whichever font was found, so that the fallback also fits the 12-pixel rows.
  font.setPixelSize(kFontPixels);
  return font;
}

void styleGrid(QTableView& view) {
  view.setFont(gridFont());
  QPalette palette = view.palette();
  palette.setColor(QPalette::Base, QColor(0x00, 0x00, 0x80));
  palette.setColor(QPalette::Text, Qt::white);
  view.setPalette(palette);
  // The captions in the cells' small font and without the style's padding, so that a
  // two-letter caption fits a 16-pixel column.
  view.horizontalHeader()->setFont(gridFont());
  view.horizontalHeader()->setStyleSheet(QStringLiteral(
      "QHeaderView::section { background-color: black; color: white; padding: 0px 1px;"
      " border: 0px; border-right: 1px solid #404040; }"));
  QHeaderView& rows = *view.verticalHeader();
  rows.setMinimumSectionSize(kRowHeight);
  rows.setDefaultSectionSize(kRowHeight);
  // The user cannot drag a row taller or shorter; only column widths are adjustable and stored.
  rows.setSectionResizeMode(QHeaderView::Fixed);
  rows.hide();
  QHeaderView& columns = *view.horizontalHeader();
  // The stored widths go down to 16 pixels; the style's minimum would widen them.
  columns.setMinimumSectionSize(1);
  columns.setDefaultSectionSize(kDefaultColumnWidth);
  columns.setSectionResizeMode(QHeaderView::Interactive);
  view.setShowGrid(true);
  view.setToolTip(QStringLiteral("Right Click for Player Options"));
  // Makes a right-click emit customContextMenuRequested, the signal the player menus connect to;
  // the default policy would not emit it.
  view.setContextMenuPolicy(Qt::CustomContextMenu);
}

}  // namespace

// The shares of 38, 38 and 24 percent use up the whole width, so the 18 pixels taken off the last
// box pay for the left margin, the two gaps and 5 pixels on the right. At 800 by 600 the team
// boxes are 304 wide at x 3 and 312, the observers' box is 174 wide at 621 and ends at 795, and
// each is 592 high. In a tiny panel a size stops at 0 instead of going negative.
GridBoxes layOutGridBoxes(int width, int height) {
  const int boxHeight = std::max(height - 8, 0);
  const int teamWidth = std::max(percentOf(width, 38), 0);
  const int observerWidth = std::max(percentOf(width, 24) - 18, 0);
  GridBoxes boxes;
  boxes.blue = QRect(kBoxLeft, kBoxTop, teamWidth, boxHeight);
  boxes.red = QRect(boxes.blue.x() + teamWidth + kBoxGap, kBoxTop, teamWidth, boxHeight);
  boxes.observers = QRect(boxes.red.x() + teamWidth + kBoxGap, kBoxTop, observerWidth, boxHeight);
  return boxes;
}

// The callback is already called from here, once for each team, so it must be able to answer
// before the window is shown.
PlayerStatsWindow::PlayerStatsWindow(matchlog::PlayerGrids& grids,
                                     std::function<std::string(int team)> teamCaption,
                                     std::vector<int>& blueWidths, std::vector<int>& redWidths,
                                     std::vector<int>& noTeamWidths, QWidget* parent)
    : QWidget(parent),
      teamCaption_(std::move(teamCaption)),
      grids_{makeGrid(1, "GridBlue", grids.GridBlue, blueWidths),
             makeGrid(2, "GridRed", grids.GridRed, redWidths),
             makeGrid(0, "GridNoTeam", grids.GridNoTeam, noTeamWidths)} {
  setWindowTitle(QStringLiteral("Player Stats"));
  refreshCaptions();
  layOut();
}

PlayerStatsWindow::Grid PlayerStatsWindow::makeGrid(int team, const char* name,
                                                    matchlog::PlayerGrid& grid,
                                                    std::vector<int>& widths) {
  auto* box = new QGroupBox(this);
  auto* view = new QTableView(box);
  view->setObjectName(QString::fromLatin1(name));
  // The model belongs to the view, so that it goes, and leaves its grid, before the grid may.
  auto* model = new GridTableModel(grid, view);
  view->setModel(model);
  styleGrid(*view);
  // Stored widths beyond the model's columns are ignored, and columns without a stored width keep
  // the default of 25.
  for (int column = 0; column < std::min(model->columnCount(), int(widths.size())); ++column) {
    view->setColumnWidth(column, widths[column]);
  }
  // Connected after the stored widths are applied, so that applying them is not recorded as a
  // user's change. A short vector is filled up on the first resize: with 3 widths and 8 columns,
  // dragging column 5 to 40 leaves 25 at indexes 3, 4, 6 and 7.
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, view,
          [&widths, columns = model->columnCount()](int column, int, int newWidth) {
            if (int(widths.size()) < columns) widths.resize(columns, kDefaultColumnWidth);
            widths[column] = newWidth;
          });
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(view);
  return {team, box, view};
}

QTableView* PlayerStatsWindow::grid(int team) const {
  for (const Grid& g : grids_) {
    if (g.team == team) return g.view;
  }
  return nullptr;
}

// The window calls this only while it is constructed; after a team's name changes, it has to be
// called again.
void PlayerStatsWindow::refreshCaptions() {
  for (const Grid& g : grids_) g.box->setTitle(shownText(teamCaption_(g.team)));
}

void PlayerStatsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

// No layout manages the boxes, so their geometry is set by hand. The indexes rely on the order in
// which the constructor fills grids_.
void PlayerStatsWindow::layOut() {
  const GridBoxes boxes = layOutGridBoxes(width(), height());
  grids_[0].box->setGeometry(boxes.blue);
  grids_[1].box->setGeometry(boxes.red);
  grids_[2].box->setGeometry(boxes.observers);
}

}  // namespace ui
