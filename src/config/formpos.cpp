/*
 * Turns a window placement into one line of text and back, and stores it under a key of the
 * settings file. Loading hands the window's present placement, as text, to the same parser that
 * reads a stored value, so a missing key and a present one take one path.
 */
#include "config/formpos.h"

#include "platform/whole_number.h"

namespace config {

// Height comes before width here, and the parser relies on that same order.
std::string composeWindowPlacement(const WindowPlacement& window) {
  return std::to_string(window.left) + ", " + std::to_string(window.top) + ", " +
         std::to_string(window.height) + ", " + std::to_string(window.width) + ", " +
         std::to_string(static_cast<int>(window.state));
}

std::optional<WindowPlacement> parseWindowPlacement(std::string_view value) {
  int pieces[5];
  bool piecesLeft = true;
  for (int& piece : pieces) {
    // For "212, 125, 612" the third piece finds no comma, so the fourth round stops here with no
    // placement.
    if (!piecesLeft) return std::nullopt;
    const std::size_t comma = value.find(',');
    const auto number = platform::parseWholeNumber(value.substr(0, comma));
    if (!number) return std::nullopt;
    piece = *number;
    piecesLeft = comma != std::string_view::npos;
    if (piecesLeft) value.remove_prefix(comma + 1);
  }
  // Checked before the cast, which would otherwise yield a WindowState with no named value.
  if (pieces[4] < 0 || pieces[4] > 2) return std::nullopt;
  return WindowPlacement{pieces[0], pieces[1], pieces[2], pieces[3],
                         static_cast<WindowState>(pieces[4])};
}

void applyWindowPlacement(std::string_view value, WindowPlacement& window) {
  if (const std::optional<WindowPlacement> placement = parseWindowPlacement(value)) {
    window = *placement;
  }
}

void LoadWindowPlacement(const platform::IniFile& file, std::string_view section,
                         std::string_view key, WindowPlacement& window) {
  applyWindowPlacement(file.readText(section, key, composeWindowPlacement(window)), window);
}

void SaveWindowPlacement(platform::IniFile& file, std::string_view section, std::string_view key,
                         const WindowPlacement& window) {
  file.writeText(section, key, composeWindowPlacement(window));
}

}  // namespace config
