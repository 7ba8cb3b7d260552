// Window placement between the stored settings and the widgets: the main window at start and
// at close, the child windows of its MDI area and the Setup dialog.
#pragma once

#include <QList>
#include <QRect>

#include "config/formpos.h"
#include "config/stored_settings.h"

class QMainWindow;
class QWidget;

namespace ui {

// A window that meets none of the screens (their available geometries) is moved to the
// primary screen's top left corner, keeping its size where it fits; any other is left where
// it is. A screen unplugged since the last run would otherwise hold the window out of reach.
QRect placedOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primary);

// At start, before the window is shown: the normal bounds, brought onto a screen, then the
// state, which takes effect when the window is shown. A maximised window keeps these bounds
// to return to.
void applyMainWindowPlacement(QMainWindow& window, const config::WindowPlacement& placement);

// At close: the state the window is in, and the bounds of its normal state. A window that is
// not normal is returned to normal, so that it closes over the bounds that are saved.
config::WindowPlacement mainWindowPlacement(QMainWindow& window);

// A child window of the main window's MDI area: left and top are relative to the area.
void applyChildGeometry(QWidget& subWindow, const config::WindowGeometry& geometry);
// A window dragged past the area's left or top edge is first moved to the edge, so that what
// is saved is where it stands.
config::WindowGeometry childGeometry(QWidget& subWindow);

// The Setup dialog keeps its own size; only its screen position is applied, and brought onto
// a screen. It is read back with childGeometry.
void applySetupDialogPosition(QWidget& dialog, const config::WindowGeometry& geometry);

}  // namespace ui
