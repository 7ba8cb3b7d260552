// The favourite servers window and its server details dialog, as models: the list lines, the
// selection, the buttons' enabled states, the edits of the list, and Connect and Disconnect,
// which choose a favourite for the console session and start or end that session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "config/stored_settings.h"

namespace config {

// The console session as the favourites window needs it. The app implements it on the console
// session and runs CheckButtons whenever that session's controls change.
class FavoritesConsole {
 public:
  virtual ~FavoritesConsole() = default;

  virtual bool startEnabled() const = 0;  // StartButton: no session being opened or open
  virtual bool stopEnabled() const = 0;   // StopButton: a session or a pending reconnect
  virtual bool connected() const = 0;     // the console connection is up
  virtual void StartButtonClick() = 0;
  virtual void StopButtonClick() = 0;
};

struct FavoritesButtons {
  bool ButtonConnect = false;
  bool ButtonDisconnect = false;
  bool ButtonNew = true;
  bool ButtonEdit = false;
  bool ButtonDelete = false;
  bool ButtonMoveUp = false;
  bool ButtonMoveDown = false;

  bool operator==(const FavoritesButtons&) const = default;
};

// The server details dialog's fields, exactly as typed.
struct ServerDetails {
  std::string EditName;
  std::string EditIP;
  std::string EditPort;
  std::string EditRcon;

  bool operator==(const ServerDetails&) const = default;
};

// A list line: name, host and port, each padded with spaces or cut to 49, 15 and 5 bytes, as
// "NAME HOST:PORT", 71 bytes in all, so that the columns line up in a fixed-pitch font.
std::string favoriteLine(const FavoritesRecord& favorite);

class FavoritesList {
 public:
  static constexpr int kMaxFavorites = 100;

  // Edits settings.favorites; Connect writes the chosen favourite into settings.data.
  FavoritesList(StoredSettings& settings, FavoritesConsole& console);

  // The window opens: the lines are built when it shows none.
  void FormShow();
  // Rebuilds the lines and selects the saved selection once RestoreFavIndex is set, else
  // line index; an index that names no line selects none.
  void RefreshListbox(int index);
  void CheckButtons();

  // A click on a line (-1: on no line).
  void ListBoxFavClick(int line);
  // Connects when Connect is enabled; true when the window closes.
  bool ListBoxFavDblClick();

  // Prepare details and detailsOpenedByNew for the details dialog; the view opens it unless
  // the button is disabled. Its OK runs ServerDetailsOk; its Cancel changes nothing.
  void ButtonNewClick();
  void ButtonEditClick();
  void ServerDetailsOk();

  void ButtonDeleteClick();
  void ButtonMoveUpClick();
  void ButtonMoveDownClick();

  // The selected favourite becomes the console settings, then the session starts, or ends
  // when its connection is still up (the next start then goes to the favourite). True when
  // the window closes; false, doing nothing, while Connect is disabled.
  bool ButtonConnectClick();
  void ButtonDisconnectClick();

  const std::vector<std::string>& lines() const { return lines_; }
  int selectedLine() const { return selectedLine_; }  // -1 for none
  const FavoritesButtons& buttons() const { return buttons_; }
  // What SaveSettings needs to write favindex.
  FavoritesListState listState() const { return {built_, selectedLine_}; }

  ServerDetails details;
  bool detailsOpenedByNew = false;
  // Set at the end of start-up: the next refill selects the line saved at the last close.
  bool RestoreFavIndex = false;

  std::function<void()> listChanged;  // lines or selection
  std::function<void(const FavoritesButtons& buttons)> buttonsChanged;

 private:
  int count() const { return static_cast<int>(favorites_.size()); }
  void select(int line);

  std::vector<FavoritesRecord>& favorites_;
  AppSettings& data_;
  std::string& unreadableRconpassword_;
  FavoritesConsole& console_;
  std::vector<std::string> lines_;
  int selectedLine_ = -1;
  bool built_ = false;
  int editedLine_ = -1;
  FavoritesButtons buttons_;
};

}  // namespace config
