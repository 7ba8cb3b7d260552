// Formpos: the placement value of a top-level window, "left, top, height, width, state", and
// its reading and writing under one key of the settings file. The bounds are those of the
// normal state; the view takes them from, and gives them to, its window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace config {

enum class WindowState { normal = 0, minimised = 1, maximised = 2 };

struct WindowPlacement {
  int left = 0;
  int top = 0;
  int height = 0;
  int width = 0;
  WindowState state = WindowState::normal;

  bool operator==(const WindowPlacement&) const = default;
};

// Decimal pieces joined by ", ": "212, 125, 612, 812, 0".
std::string composeWindowPlacement(const WindowPlacement& window);
// Cuts the value at every comma into left, top, height, width and state, all or nothing:
// fewer than five pieces, one that is not a whole number, or a state outside 0..2 is no
// placement. Pieces past the fifth are ignored.
std::optional<WindowPlacement> parseWindowPlacement(std::string_view value);
// The parsed placement, or none: half a placement would put the window somewhere nobody chose,
// so a value that is none leaves the window as it is.
void applyWindowPlacement(std::string_view value, WindowPlacement& window);

// The window's current placement is the default, so a missing key changes nothing.
void LoadWindowPlacement(const platform::IniFile& file, std::string_view section,
                         std::string_view key, WindowPlacement& window);
void SaveWindowPlacement(platform::IniFile& file, std::string_view section, std::string_view key,
                         const WindowPlacement& window);

}  // namespace config
