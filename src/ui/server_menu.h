// The console display's popup menu of server settings: the fixed entries of
// admin::serverMenu() in their order, each submenu's "Custom" entry first in it, and
// "Server Password" before "Export Settings". A fixed entry goes to ServerSettings::choose; the
// others open the value dialog.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "app/program.h"
#include "ui/value_dialog_view.h"

namespace ui {

class ServerMenu : public QObject {
  Q_OBJECT
 public:
  // Pops up on the display's customContextMenuRequested; the value dialog is centred over
  // dialogParent, which owns it. The menu lives as long as the display.
  ServerMenu(app::Program& program, QPlainTextEdit& display, QWidget* dialogParent);
  ~ServerMenu() override;

  // Opens the menu at a point of the display's viewport, as a right click there does.
  void popup(const QPoint& viewportPos);

  QMenu* menu() const { return menu_; }
  ValueDialogView* dialog() const { return dialog_; }
  // An entry by its texts; submenu empty for an entry of the menu itself. Null if none.
  QAction* action(const QString& submenu, const QString& entry) const;

 private:
  QMenu* submenu(const QString& title);

  app::Program& program_;
  QPlainTextEdit& display_;
  QMenu* menu_;
  QPointer<ValueDialogView> dialog_;
};

}  // namespace ui
