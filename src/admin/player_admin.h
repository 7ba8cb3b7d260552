// The actions on one player from the player grids: kick, ban, admin rights, team changes and
// on-screen messages, each a short sequence of console commands sent at once.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/command_queue.h"
#include "matchlog/player_grid.h"
#include "matchlog/player_table.h"
#include "platform/clock.h"

namespace admin {

// The message dialog's fields, kept between uses.
struct MessageDialog {
  std::string text;
  bool center = true;  // the "Alignment" choice: Center, else Bottom
  std::string seconds = "8";
};

// Text for a double-quoted string of the game's script: backslash and quote escaped, line
// breaks and NUL removed, so a message can neither end the string nor start a command.
std::string scriptString(std::string_view text);

class PlayerAdmin {
 public:
  static constexpr int kTeamChangePauseMs = 300;

  PlayerAdmin(console::CommandQueue& commands, matchlog::PlayerTable& players,
              platform::Clock& clock);

  // A right-click selects the key cell of the grid's current row.
  void selectRow(const matchlog::PlayerGrid& grid, int row);
  std::string selectedClientId;

  // Each does nothing unless the selected client id is a run of decimal digits: an id cut from
  // a malformed log line can hold any text a player typed.
  void Kick();
  void Ban();
  void AdminPlayer();
  void DeAdminPlayer();
  void SuperAdminPlayer();
  void DeSuperAdminPlayer();
  // Team 1, 2, or 0 for observer. The rest of the change follows after a short pause, for the
  // player and team chosen now, whatever is selected by then.
  void ChangeTeam(int team);
  // Why nothing was sent, in plain words, or nothing when the message went out.
  std::optional<std::string> MessageToPlayer(const MessageDialog& dialog);
  std::optional<std::string> MessageToAll(const MessageDialog& dialog);

 private:
  // A team change waiting out its pause; several may wait at once.
  struct TeamChange {
    std::string id;
    int team;
    std::unique_ptr<platform::Timer> pause;
    bool done = false;  // removed later: a timer cannot be destroyed from its own tick
  };

  std::optional<std::string> validId() const;
  void rights(std::string_view assignment, std::string_view message);
  void finishTeamChange(const std::string& id, int team);

  console::CommandQueue& commands_;
  matchlog::PlayerTable& players_;
  platform::Clock& clock_;
  std::list<TeamChange> pending_;
};

}  // namespace admin
