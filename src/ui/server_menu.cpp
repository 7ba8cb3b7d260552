/*
 * Turns the table from admin::serverMenu() into a popup menu and connects each action to the
 * settings or to the value dialog. The constructor walks the table once and creates a submenu when
 * an entry first names it; after that, popup() and action() only use the finished menu.
 */
#include "ui/server_menu.h"

#include <optional>

namespace ui {
namespace {

// Passes the length along, because a string_view need not end in a null character.
QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The submenus that start with a "Custom" entry, and the value it asks for.
std::optional<admin::CustomValue> customOf(std::string_view submenu) {
  using admin::CustomValue;
  if (submenu == "Timelimit") return CustomValue::TimeLimit;
  if (submenu == "Max. Players") return CustomValue::MaxPlayers;
  if (submenu == "Ban Time") return CustomValue::BanTime;
  if (submenu == "KickBan Time") return CustomValue::KickBanTime;
  return std::nullopt;
}

}  // namespace

ServerMenu::ServerMenu(app::Program& program, QPlainTextEdit& display, QWidget* dialogParent)
    : QObject(&display),
      program_(program),
      display_(display),
      menu_(new QMenu(&display)),
      dialog_(new ValueDialogView(program.serverSettings, dialogParent)) {
  menu_->setObjectName("PopupMenuServer");
  admin::ServerSettings& settings = program_.serverSettings;
  bool passwordPlaced = false;
  for (const admin::ServerMenuEntry& entry : admin::serverMenu()) {
    QMenu* parent = menu_;
    if (!entry.submenu.empty()) {
      parent = submenu(fromView(entry.submenu));
    } else if (!passwordPlaced) {
      // Placed just ahead of the first entry that has no submenu; the flag keeps later ones from
      // adding it again.
      passwordPlaced = true;
      connect(menu_->addAction("Server Password"), &QAction::triggered, this,
              [this] { dialog_->openServerPassword(); });
    }
    // The lambda holds references to the table entry and the settings, not copies, so both must
    // outlive the menu.
    connect(parent->addAction(fromView(entry.entry)), &QAction::triggered, this,
            [&settings, &entry] { settings.choose(entry); });
  }
  // The display emits this only while its context menu policy is Qt::CustomContextMenu, which its
  // owner has to set.
  connect(&display_, &QWidget::customContextMenuRequested, this, &ServerMenu::popup);
}

// The parent window may have destroyed the dialog already; the QPointer is then null and the
// delete does nothing.
ServerMenu::~ServerMenu() {
  // The dialog belongs to its parent window, but it reaches the program through this menu's
  // entries only; without them it has no use.
  delete dialog_.data();
}

// Finds the submenu by its title or creates it, so the table's entries for one submenu need not be
// adjacent. "Custom" is added only on creation, which puts it first and keeps it single.
QMenu* ServerMenu::submenu(const QString& title) {
  for (QAction* action : menu_->actions()) {
    if (action->menu() && action->text() == title) return action->menu();
  }
  QMenu* created = menu_->addMenu(title);
  if (const auto value = customOf(title.toStdString())) {
    connect(created->addAction("Custom"), &QAction::triggered, this,
            [this, value] { dialog_->openCustom(*value); });
  }
  return created;
}

void ServerMenu::popup(const QPoint& viewportPos) {
  menu_->popup(display_.viewport()->mapToGlobal(viewportPos));
}

// Texts must match exactly, including case. An action that opens a submenu does not count as an
// entry.
QAction* ServerMenu::action(const QString& submenu, const QString& entry) const {
  const QMenu* parent = menu_;
  if (!submenu.isEmpty()) {
    parent = nullptr;
    for (const QAction* action : menu_->actions()) {
      if (action->menu() && action->text() == submenu) parent = action->menu();
    }
    if (!parent) return nullptr;
  }
  for (QAction* action : parent->actions()) {
    if (!action->menu() && action->text() == entry) return action;
  }
  return nullptr;
}

}  // namespace ui
