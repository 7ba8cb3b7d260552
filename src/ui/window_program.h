// The window program: the program on a Qt event loop with its main window, until it closes.
#pragma once

#include <optional>
#include <string>

namespace ui {

// Exit status: 0 after a normal close, 2 when the settings cannot be read.
int runWindowProgram(int& argc, char** argv, const std::optional<std::string>& configPath);

}  // namespace ui
