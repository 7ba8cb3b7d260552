// The server settings menu of the console window: each entry sets one of the game server's
// host variables (or exports them) with one console command; the "Custom" entries and the
// server password ask for a value first, in the value dialog kept here as a model.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_queue.h"
#include "matchlog/server_picture.h"

namespace admin {

// An entry that sends a fixed command.
struct ServerMenuEntry {
  std::string_view submenu;  // empty for the entries of the menu itself
  std::string_view entry;
  std::string_view command;
  std::string_view maxPlayers;  // the player limit an entry sets, else empty
};

// Every fixed entry, in menu order.
const std::vector<ServerMenuEntry>& serverMenu();

// The entries that ask for a whole number.
enum class CustomValue { TimeLimit, MaxPlayers, BanTime, KickBanTime };

// The value dialog: its caption and label change with each use; its field keeps what was
// typed, except a password, which is never kept.
struct ValueDialog {
  std::string caption = "Value";
  std::string label;
  std::string text;
  bool masked = false;
};

class ServerSettings {
 public:
  ServerSettings(console::CommandQueue& commands, matchlog::ServerPicture& server)
      : commands_(commands), server_(server) {}

  void choose(const ServerMenuEntry& entry);

  // Prepares the dialog for the entry.
  void openCustom(CustomValue value);
  // OK: the number goes out, or nothing does and the text says why.
  std::optional<std::string> customOk(CustomValue value);

  void openServerPassword();
  void serverPasswordOk();
  void serverPasswordCancel() { dialog.text.clear(); }

  ValueDialog dialog;
  std::function<void()> statusChanged;  // the player limit changed

 private:
  // The limit changes only when the server was told: a limit it never heard of would mislead.
  void setMaxPlayers(bool written, std::string limit);

  console::CommandQueue& commands_;
  matchlog::ServerPicture& server_;
};

}  // namespace admin
