/*
 * Keeps the favourites window's lines, selection and button states in step with the stored
 * favourites, and copies a chosen favourite into the console settings. The edits that go through
 * here change the settings' own vector first and then call RefreshListbox, which rebuilds the
 * lines, selects one, tells the view and recomputes the buttons. The details dialog runs in two
 * steps: New or Edit fills the fields and records which of the two it was, then ServerDetailsOk
 * stores the result.
 */
#include "config/favorites_list.h"

#include <string_view>
#include <utility>

#include "platform/whole_number.h"

namespace config {
namespace {

// The text padded with spaces, or cut, to exactly width bytes.
std::string column(std::string_view text, std::size_t width) {
  // The width counts bytes, not characters. A text shorter than the width comes through substr
  // whole and is then padded, so port "80" becomes "80" and three spaces.
  std::string cell(text.substr(0, width));
  cell.resize(width, ' ');
  return cell;
}

}  // namespace

std::string favoriteLine(const FavoritesRecord& favorite) {
  return column(favorite.name, 49) + " " + column(favorite.ip, 15) + ":" + column(favorite.port, 5);
}

// References are kept, not copies, so the settings and the console must outlive this object, and
// each edit is in the settings at once.
FavoritesList::FavoritesList(StoredSettings& settings, FavoritesConsole& console)
    : favorites_(settings.favorites),
      data_(settings.data),
      unreadableRconpassword_(settings.unreadableRconpassword),
      console_(console) {}

void FavoritesList::FormShow() {
  if (lines_.empty()) RefreshListbox(0);
}

// A pending RestoreFavIndex overrides the index passed in, once: it is cleared here, so later
// refills follow their callers. A favindex that is no whole number becomes -1 and selects nothing.
void FavoritesList::RefreshListbox(int index) {
  lines_.clear();
  for (const FavoritesRecord& favorite : favorites_) lines_.push_back(favoriteLine(favorite));
  built_ = true;
  if (RestoreFavIndex) {
    RestoreFavIndex = false;
    index = platform::parseWholeNumber(data_.favindex).value_or(-1);
  }
  select(index);
  if (listChanged) listChanged();
  CheckButtons();
}

// Anything out of range becomes -1, so callers may pass an index that the list no longer has.
void FavoritesList::select(int line) {
  selectedLine_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
}

void FavoritesList::CheckButtons() {
  FavoritesButtons buttons;
  buttons.ButtonNew = count() < kMaxFavorites;
  // Every moment that changes StopButton sets Disconnect the same way, with a line selected
  // or not.
  buttons.ButtonDisconnect = console_.stopEnabled();
  const bool selected = selectedLine_ >= 0;
  buttons.ButtonConnect = selected && console_.startEnabled();
  buttons.ButtonEdit = selected;
  buttons.ButtonDelete = selected;
  buttons.ButtonMoveUp = selected && selectedLine_ > 0;
  buttons.ButtonMoveDown = selected && selectedLine_ < static_cast<int>(lines_.size()) - 1;
  buttons_ = buttons;
  if (buttonsChanged) buttonsChanged(buttons_);
}

void FavoritesList::ListBoxFavClick(int line) {
  select(line);
  if (listChanged) listChanged();
  CheckButtons();
}

bool FavoritesList::ListBoxFavDblClick() {
  return ButtonConnectClick();
}

void FavoritesList::ButtonNewClick() {
  if (count() >= kMaxFavorites) return;
  detailsOpenedByNew = true;
  details = {};
}

void FavoritesList::ButtonEditClick() {
  if (selectedLine_ < 0 || selectedLine_ >= count()) return;
  detailsOpenedByNew = false;
  // Remembered apart from the selection, so that OK changes the entry the dialog was opened for
  // even if another line is selected by then.
  editedLine_ = selectedLine_;
  const FavoritesRecord& favorite = favorites_[editedLine_];
  details = {favorite.name, favorite.ip, favorite.port, favorite.rcon};
}

void FavoritesList::ServerDetailsOk() {
  if (detailsOpenedByNew) {
    if (count() >= kMaxFavorites) return;
    favorites_.push_back(
        {details.EditName, details.EditIP, details.EditPort, details.EditRcon, {}});
    RefreshListbox(count() - 1);
    return;
  }
  if (editedLine_ < 0 || editedLine_ >= count()) return;
  FavoritesRecord& favorite = favorites_[editedLine_];
  favorite.name = details.EditName;
  favorite.ip = details.EditIP;
  favorite.port = details.EditPort;
  favorite.rcon = details.EditRcon;  // a stored password that could not be read stays if empty
  RefreshListbox(editedLine_);
}

void FavoritesList::ButtonDeleteClick() {
  const int line = selectedLine_;
  if (line < 0 || line >= count()) return;
  favorites_.erase(favorites_.begin() + line);
  RefreshListbox(line < count() ? line : count() - 1);
}

void FavoritesList::ButtonMoveUpClick() {
  const int line = selectedLine_;
  if (line <= 0 || line >= count()) return;
  // Whole records change places, and the selection then follows the moved entry.
  std::swap(favorites_[line], favorites_[line - 1]);
  RefreshListbox(line - 1);
}

void FavoritesList::ButtonMoveDownClick() {
  const int line = selectedLine_;
  if (line < 0 || line >= count() - 1) return;
  std::swap(favorites_[line], favorites_[line + 1]);
  RefreshListbox(line + 1);
}

bool FavoritesList::ButtonConnectClick() {
  if (selectedLine_ < 0 || selectedLine_ >= count() || !console_.startEnabled()) return false;
  const FavoritesRecord& chosen = favorites_[selectedLine_];
  // The settings are filled in before the session is started or stopped, so a start finds the
  // chosen server already there.
  data_.rconport = chosen.port;
  data_.server = chosen.ip;
  data_.rconpassword = chosen.rcon;
  unreadableRconpassword_ = chosen.unreadableRcon;  // the password as it is stored, with it
  if (console_.connected()) {
    console_.StopButtonClick();
  } else {
    console_.StartButtonClick();
  }
  return true;
}

void FavoritesList::ButtonDisconnectClick() {
  if (console_.stopEnabled()) console_.StopButtonClick();
}

}  // namespace config
