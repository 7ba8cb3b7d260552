// The window program: the program on a Qt event loop with its main window, until it closes.
#pragma once

#include <QFont>

#include <optional>
#include <string>

namespace ui {

// The font the window program is shown in; the fixed widths of the status bar panels and the
// grids are chosen for it.
QFont programFont();

// Exit status: 0 after a normal close, 2 when the settings cannot be read.
int runWindowProgram(int& argc, char** argv, const std::optional<std::string>& configPath);

}  // namespace ui
