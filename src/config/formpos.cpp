#include "config/formpos.h"

#include "platform/whole_number.h"

namespace config {

std::string composeWindowPlacement(const WindowPlacement& window) {
  return std::to_string(window.left) + ", " + std::to_string(window.top) + ", " +
         std::to_string(window.height) + ", " + std::to_string(window.width) + ", " +
         std::to_string(static_cast<int>(window.state));
}

void applyWindowPlacement(std::string_view value, WindowPlacement& window) {
  int* const bounds[] = {&window.left, &window.top, &window.height, &window.width};
  for (int piece = 0; piece < 5; ++piece) {
    const std::size_t comma = value.find(',');
    const auto number = platform::parseWholeNumber(value.substr(0, comma));
    if (number) {
      if (piece < 4) {
        *bounds[piece] = *number;
      } else if (*number >= 0 && *number <= 2) {
        window.state = static_cast<WindowState>(*number);
      }
    }
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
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
