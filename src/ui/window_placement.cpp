#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

QRect placedOnTheseScreens(const QRect& window) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return window;
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.append(screen->availableGeometry());
  }
  return placedOnScreens(window, screens, primary->availableGeometry());
}

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

QRect placedOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primary) {
  const bool onAScreen = std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    return screen.intersects(window);
  });
  if (onAScreen) return window;
  return {primary.topLeft(), window.size().boundedTo(primary.size())};
}

// The bounds are the window's own geometry, without the frame the platform puts round it: a
// maximised window reports only those as its normal bounds, and taking them in both
// directions keeps a window from creeping by its frame from one run to the next.
void applyMainWindowPlacement(QMainWindow& window, const config::WindowPlacement& placement) {
  window.setGeometry(
      placedOnTheseScreens({placement.left, placement.top, placement.width, placement.height}));
  switch (placement.state) {
    case config::WindowState::normal:
      window.setWindowState(window.windowState() & ~kNotNormal);
      break;
    case config::WindowState::minimised:
      window.setWindowState((window.windowState() & ~kNotNormal) | Qt::WindowMinimized);
      break;
    case config::WindowState::maximised:
      window.setWindowState((window.windowState() & ~kNotNormal) | Qt::WindowMaximized);
      break;
  }
}

config::WindowPlacement mainWindowPlacement(QMainWindow& window) {
  const Qt::WindowStates shown = window.windowState();
  config::WindowState state = config::WindowState::normal;
  if (shown & Qt::WindowMinimized) {
    state = config::WindowState::minimised;
  } else if (shown & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    state = config::WindowState::maximised;
  }
  // Read before returning to normal: the platform moves the window back only later, and
  // until then its geometry is still the maximised one.
  const QRect normal =
      window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  if (shown & kNotNormal) window.setWindowState(shown & ~kNotNormal);
  return {normal.left(), normal.top(), normal.height(), normal.width(), state};
}

void applyChildGeometry(QWidget& subWindow, const config::WindowGeometry& geometry) {
  subWindow.move(geometry.left, geometry.top);
  subWindow.resize(geometry.width, geometry.height);
}

config::WindowGeometry childGeometry(QWidget& subWindow) {
  const QPoint at = subWindow.pos();
  if (at.x() < 0 || at.y() < 0) subWindow.move(std::max(at.x(), 0), std::max(at.y(), 0));
  return {subWindow.x(), subWindow.y(), subWindow.height(), subWindow.width()};
}

void applySetupDialogPosition(QWidget& dialog, const config::WindowGeometry& geometry) {
  dialog.move(placedOnTheseScreens({{geometry.left, geometry.top}, dialog.size()}).topLeft());
}

}  // namespace ui
