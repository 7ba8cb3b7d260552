/*
 * Builds a context menu for each of the three team grids and turns its entries into calls on the
 * player administration. A right click goes through popup() to prepare(), which passes the clicked
 * row to playerAdmin and refreshes the entries before the menu appears. The handlers carry no
 * player of their own: they act on whatever playerAdmin holds as selected when they are triggered,
 * so the row must be passed on before the menu opens.
 */
#include "ui/player_menus.h"

#include <string>
#include <string_view>

#include "ui/text_decoding.h"

namespace ui {
namespace {

// The object name is the key by which entry() and refresh() find the action later, so it must
// match the strings used there.
QAction* addEntry(QMenu& menu, const char* name, const char* caption) {
  QAction* action = menu.addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// A team name as a menu caption: an ampersand is shown, not taken as a shortcut mark.
QString teamEntryCaption(std::string_view team) {
  // A team called "A&B" becomes "Change to A&&B", which the menu draws with a single ampersand.
  QString name = shownText(team);
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("Change to ") + name;
}

}  // namespace

// build() runs while the members are still being initialised. It may connect to this and capture
// it, because the QObject base is complete, but it must not read dialog_ or menus_ itself; the
// handlers do so only once triggered.
PlayerMenus::PlayerMenus(app::Program& program, PlayerStatsWindow& stats, QWidget* dialogParent)
    : QObject(&stats),
      program_(program),
      dialog_(new MessageDialogView(program, dialogParent ? dialogParent : &stats)),
      menus_{Menu{1, stats.grid(1), build(1, "PopupBlue", stats)},
             Menu{2, stats.grid(2), build(2, "PopupRed", stats)},
             Menu{0, stats.grid(0), build(0, "PopupNoTeam", stats)}} {
  for (const Menu& m : menus_) {
    if (!m.view) continue;
    // The team number is copied into the handler because the loop variable is gone by the time a
    // click arrives.
    connect(m.view, &QWidget::customContextMenuRequested, this,
            [this, team = m.team](const QPoint& pos) { popup(team, pos); });
  }
}

QMenu* PlayerMenus::build(int team, const char* name, QWidget& owner) {
  auto* menu = new QMenu(&owner);
  menu->setObjectName(QString::fromLatin1(name));

  QMenu* rights = menu->addMenu(QStringLiteral("Admin"));
  rights->setObjectName(QStringLiteral("Admin"));
  // Wraps a PlayerAdmin method in a handler that tests for a selected player when the entry is
  // triggered, so without one the entry stays clickable but does nothing.
  const auto onPlayer = [this](void (admin::PlayerAdmin::*act)()) {
    return [this, act] {
      if (playerSelected()) (program_.playerAdmin.*act)();
    };
  };
  connect(addEntry(*rights, "AdminPlayer", "Admin Player"), &QAction::triggered, this,
          onPlayer(&admin::PlayerAdmin::AdminPlayer));
  connect(addEntry(*rights, "DeAdminPlayer", "De-Admin Player"), &QAction::triggered, this,
          onPlayer(&admin::PlayerAdmin::DeAdminPlayer));
  rights->addSeparator();
  connect(addEntry(*rights, "SuperAdminPlayer", "Super-Admin Player"), &QAction::triggered, this,
          onPlayer(&admin::PlayerAdmin::SuperAdminPlayer));
  connect(addEntry(*rights, "DeSuperAdminPlayer", "De-Super-Admin Player"), &QAction::triggered,
          this, onPlayer(&admin::PlayerAdmin::DeSuperAdminPlayer));
  menu->addSeparator();

  QMenu* kickBan = menu->addMenu(QStringLiteral("Kick/Ban"));
  kickBan->setObjectName(QStringLiteral("KickBan"));
  connect(addEntry(*kickBan, "Kick", "Kick"), &QAction::triggered, this,
          onPlayer(&admin::PlayerAdmin::Kick));
  connect(addEntry(*kickBan, "Ban", "Ban"), &QAction::triggered, this,
          onPlayer(&admin::PlayerAdmin::Ban));
  menu->addSeparator();

  // The entries of the other two teams, in the order Storm, Inferno, Observer.
  QMenu* teams = menu->addMenu(QStringLiteral("Team"));
  teams->setObjectName(QStringLiteral("Team"));
  for (const int target : {1, 2, 0}) {
    // The menu of team 1 thus offers team 2 and Observer, while that of team 0 offers teams 1 and
    // 2.
    if (target == team) continue;
    const char* entryName = target == 1   ? "ChangeToTeam1"
                            : target == 2 ? "ChangeToTeam2"
                                          : "ChangeToObserver";
    QAction* action = addEntry(*teams, entryName, "");
    // The default names stand in until refresh() puts the current team captions on these entries.
    action->setText(target == 0 ? QStringLiteral("Change to Observer")
                                : teamEntryCaption(matchlog::kDefaultTeamNames[target]));
    connect(action, &QAction::triggered, this, [this, target] { changeTeam(target); });
  }
  menu->addSeparator();

  QMenu* messages = menu->addMenu(QStringLiteral("Message"));
  messages->setObjectName(QStringLiteral("Message"));
  connect(addEntry(*messages, "MessageToPlayer", "Message to Player"), &QAction::triggered, this,
          [this] { message(MessageDialogView::Audience::Player); });
  connect(addEntry(*messages, "MessageToAll", "Message to All"), &QAction::triggered, this,
          [this] { message(MessageDialogView::Audience::All); });
  return menu;
}

QMenu* PlayerMenus::menu(int team) const {
  for (const Menu& m : menus_) {
    if (m.team == team) return m.menu;
  }
  return nullptr;
}

// The search descends into the submenus, where the entries live. It gives null for an unknown team
// and for an entry that menu lacks, such as "ChangeToTeam1" in the menu of team 1.
QAction* PlayerMenus::entry(int team, const QString& name) const {
  QMenu* m = menu(team);
  return m ? m->findChild<QAction*>(name) : nullptr;
}

// Any number other than 1 or 2 falls to the grid without a team.
matchlog::PlayerGrid& PlayerMenus::gridOf(int team) {
  matchlog::PlayerGrids& grids = program_.pipeline.log.grids;
  return team == 1 ? grids.GridBlue : team == 2 ? grids.GridRed : grids.GridNoTeam;
}

QMenu* PlayerMenus::prepare(int team, const QPoint& pos) {
  for (const Menu& m : menus_) {
    if (m.team != team) continue;
    if (m.view) {
      QModelIndex at = m.view->indexAt(pos);
      if (at.isValid()) {
        // The clicked row becomes the current one as well as the selected one, since a later click
        // on empty space falls back to currentIndex().
        m.view->setCurrentIndex(at);
        m.view->selectRow(at.row());
      } else {
        // A click below the last row keeps the row chosen earlier. If there is none, the index
        // stays invalid and grid row 0, the header, is passed on.
        at = m.view->currentIndex();
      }
      // Grid rows count the header as row 0: model row r is grid row r + 1.
      program_.playerAdmin.selectRow(gridOf(team), at.isValid() ? at.row() + 1 : 0);
    }
    refresh(m);
    return m.menu;
  }
  return nullptr;
}

// Runs at each opening, so a change of rights or team names shows the next time the menu appears.
// The Observer caption is fixed and needs no update.
void PlayerMenus::refresh(const Menu& m) {
  const bool kickAndBan = program_.session.controls().KickAndBan;
  for (const char* name : {"Kick", "Ban"}) {
    if (QAction* action = m.menu->findChild<QAction*>(QString::fromLatin1(name))) {
      action->setEnabled(kickAndBan);
    }
  }
  for (const int target : {1, 2}) {
    const QString name =
        target == 1 ? QStringLiteral("ChangeToTeam1") : QStringLiteral("ChangeToTeam2");
    // The lookup is null for the menu's own team, which has no such entry.
    if (QAction* action = m.menu->findChild<QAction*>(name)) {
      action->setText(teamEntryCaption(program_.mainWindow.teamCaption(target)));
    }
  }
}

void PlayerMenus::popup(int team, const QPoint& pos) {
  QMenu* m = prepare(team, pos);
  if (!m) return;
  QTableView* view = nullptr;
  for (const Menu& each : menus_) {
    if (each.team == team) view = each.view;
  }
  // The position is relative to the view's viewport and must be mapped from there; mapping from
  // the view itself would shift the menu by the headers. Without a view it is taken as a screen
  // position.
  m->popup(view ? view->viewport()->mapToGlobal(pos) : pos);
}

bool PlayerMenus::playerSelected() const {
  return !program_.playerAdmin.selectedClientId.empty();
}

// The target is the team number itself, with 0 for Observer.
void PlayerMenus::changeTeam(int team) {
  if (playerSelected()) program_.playerAdmin.ChangeTeam(team);
}

void PlayerMenus::message(MessageDialogView::Audience audience) {
  // A message to everybody needs no player; one to a player needs a player's row.
  if (audience == MessageDialogView::Audience::Player && !playerSelected()) return;
  dialog_->openFor(audience);
}

}  // namespace ui
