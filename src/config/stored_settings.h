// Everything the settings file holds, as plain values: the [data] record, the favourites, the
// column widths of the three player grids and the window geometries. The views apply these
// to their widgets after loading and fill them back in before saving; the grid widths are
// their columns' one copy, written as the user resizes a column.
#pragma once

#include <string>
#include <vector>

#include "config/app_settings.h"
#include "config/favorites_record.h"
#include "config/formpos.h"

namespace config {

// A child window's bounds, in pixels: left and top relative to the main window's client area,
// or screen coordinates for the Setup dialog.
struct WindowGeometry {
  int left = 0;
  int top = 0;
  int height = 0;
  int width = 0;

  bool operator==(const WindowGeometry&) const = default;
};

// The widths of GridBlue and GridRed (20 columns) and of GridNoTeam (4 columns) when nothing
// is stored.
const std::vector<int>& defaultTeamGridWidths();
const std::vector<int>& defaultNoTeamGridWidths();

struct StoredSettings {
  AppSettings data;
  std::vector<FavoritesRecord> favorites;  // at most 100 entries

  std::vector<int> gridBlue = defaultTeamGridWidths();
  std::vector<int> gridRed = defaultTeamGridWidths();
  std::vector<int> gridNoTeam = defaultNoTeamGridWidths();  // read, never written

  WindowGeometry winIrc{0, 0, 328, 642};
  WindowGeometry winTfc{44, 44, 328, 642};
  WindowGeometry winGrid{22, 22, 328, 642};
  // Only left and top are read; the dialog's size is its own and is written for reference.
  WindowGeometry winSetup{66, 66, 286, 362};
  // The designed size, moved to the top left corner, until a stored placement applies.
  WindowPlacement mainWindow{0, 0, 612, 812, WindowState::normal};

  // As FavoritesRecord::unreadableRcon, for data.rconpassword.
  std::string unreadableRconpassword;
  std::string unreadableIrcsaslpassword;
  std::string unreadableChannelkey;

  bool operator==(const StoredSettings&) const = default;
};

}  // namespace config
