// The right-click menus of the three player grids, PopupBlue, PopupRed and PopupNoTeam: admin
// rights, kick and ban, the team changes and the messages, each acting through the program's
// player administration on the player of the row clicked. This object, the menus and the
// message dialog belong to the stats window (the dialog to the main window when given); this
// object connects the grids' context menu requests itself.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTableView>
#include <array>

#include "app/program.h"
#include "ui/message_dialog_view.h"
#include "ui/player_stats_window.h"

namespace ui {

class PlayerMenus final : public QObject {
  Q_OBJECT

 public:
  // stats: the window whose grids get the menus; this object, the menus and (without a
  // dialogParent) the message dialog are its children. dialogParent: the window the message
  // dialog is centred on and belongs to, the main window.
  PlayerMenus(app::Program& program, PlayerStatsWindow& stats, QWidget* dialogParent = nullptr);

  // The menu of team 1 (PopupBlue), 2 (PopupRed) or 0 (PopupNoTeam), or nullptr.
  QMenu* menu(int team) const;
  // An entry of that menu by its object name: AdminPlayer, DeAdminPlayer, SuperAdminPlayer,
  // DeSuperAdminPlayer, Kick, Ban, ChangeToTeam1, ChangeToTeam2, ChangeToObserver,
  // MessageToPlayer, MessageToAll.
  QAction* entry(int team, const QString& name) const;
  MessageDialogView* messageDialog() const { return dialog_; }

  // What a right-click at pos (in the view's viewport) does before the menu opens: the row
  // there becomes the view's selection and the administration's selected row (the row that
  // was current when pos holds none), and the menu's captions and enabled entries are brought
  // up to date. Returns the menu, not yet shown.
  QMenu* prepare(int team, const QPoint& pos);

 public slots:
  // prepare() and then the menu pops up at pos.
  void popup(int team, const QPoint& pos);

 private:
  struct Menu {
    int team;
    QTableView* view;
    QMenu* menu;
  };
  QMenu* build(int team, const char* name, QWidget& owner);
  matchlog::PlayerGrid& gridOf(int team);
  // The actions on a player: nothing when the selected row holds no client id.
  bool playerSelected() const;
  void changeTeam(int team);
  void message(MessageDialogView::Audience audience);
  void refresh(const Menu& menu);

  app::Program& program_;
  MessageDialogView* dialog_;
  std::array<Menu, 3> menus_;  // blue, red, observers
};

}  // namespace ui
