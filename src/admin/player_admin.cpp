/*
 * Builds console script commands for one selected player and hands them to commands_. selectRow
 * stores the client id, and each action on a player passes it through validId first, so a bad id
 * sends nothing. A team change takes two steps: ChangeTeam grants admin rights and starts a timer,
 * whose tick calls finishTeamChange to move the player and withdraw the rights. MessageToAll needs
 * no selection.
 */
#include "admin/player_admin.h"

#include "platform/whole_number.h"

namespace admin {

std::string scriptString(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\0') continue;
    // The backslash is escaped as well as the quote; otherwise a text ending in a backslash would
    // swallow the closing quote. The five characters a"b\c become the seven a\"b\\c.
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

PlayerAdmin::PlayerAdmin(console::CommandQueue& commands, matchlog::PlayerTable& players,
                         platform::Clock& clock)
    : commands_(commands), players_(players), clock_(clock) {}

void PlayerAdmin::selectRow(const matchlog::PlayerGrid& grid, int row) {
  // Row 0 and rows outside the grid clear the selection, so a later action cannot hit the player
  // chosen before.
  selectedClientId = row > 0 && row < grid.rowCount() ? grid.cell(row, grid.keyColumn()) : "";
}

std::optional<std::string> PlayerAdmin::validId() const {
  if (selectedClientId.empty()) return std::nullopt;
  for (char c : selectedClientId) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return selectedClientId;
}

void PlayerAdmin::Kick() {
  if (const auto id = validId()) commands_.SendRconCmd("kick(" + *id + ");");
}

void PlayerAdmin::Ban() {
  if (const auto id = validId()) commands_.SendRconCmd("ban(" + *id + ");");
}

void PlayerAdmin::rights(std::string_view assignment, std::string_view message) {
  const auto id = validId();
  if (!id) return;
  std::string command;
  for (std::size_t at = 0; at < assignment.size(); ++at) {
    // Each # stands for the id: with id 4096, "#.isSuperAdmin=1; #.isAdmin=1;" goes out as the
    // single command "4096.isSuperAdmin=1; 4096.isAdmin=1;".
    if (assignment[at] == '#') {
      command += *id;
    } else {
      command += assignment[at];
    }
  }
  commands_.SendRconCmd(command);
  commands_.SendRconCmd("bottomprint(" + *id + ", \"[Vexmoor]: " + std::string(message) +
                        "\", 5);");
}

void PlayerAdmin::AdminPlayer() {
  rights("#.isAdmin=1;", "The admin gave you ADMIN rights");
}

void PlayerAdmin::DeAdminPlayer() {
  rights("#.isAdmin=0;", "You are no longer ADMIN");
}

void PlayerAdmin::SuperAdminPlayer() {
  rights("#.isSuperAdmin=1; #.isAdmin=1;", "The admin gave you SUPER ADMIN rights");
}

void PlayerAdmin::DeSuperAdminPlayer() {
  rights("#.isSuperAdmin=0; #.isAdmin=0;", "You are no longer SUPER ADMIN");
}

void PlayerAdmin::ChangeTeam(int team) {
  const auto id = validId();
  if (!id || team < 0 || team > 2) return;
  // Finished changes stay in the list until the next valid team change sweeps them out; those
  // still waiting are kept.
  pending_.remove_if([](const TeamChange& change) { return change.done; });
  commands_.SendRconCmd(*id + ".isAdmin=1;");
  // The tick handler keeps a reference to this entry. A std::list does not move its elements, so
  // the reference holds while other changes come and go; in a vector it could dangle.
  TeamChange& change = pending_.emplace_back(TeamChange{*id, team, clock_.createTimer()});
  change.pause->setInterval(kTeamChangePauseMs);
  change.pause->setTickHandler([this, &change] {
    change.pause->stop();
    change.done = true;
    finishTeamChange(change.id, change.team);
  });
  change.pause->start();
}

void PlayerAdmin::finishTeamChange(const std::string& id, int movingTeam) {
  const std::string team = std::to_string(movingTeam);
  // The id is passed twice, and only the team command carries a number: id 12 to team 2 gives
  // ServerCmdChangePlayersTeam(12,12,2);
  commands_.SendRconCmd(movingTeam == 0
                            ? "serverCmdForcePlayerToObserver(" + id + "," + id + ");"
                            : "ServerCmdChangePlayersTeam(" + id + "," + id + "," + team + ");");
  matchlog::PlayerRecord ref;
  ref.Name = matchlog::kSuch;
  ref.ClientId = id;
  // A bot moves at once; a human moves when the server's log says so.
  const int index = players_.DaddlerPosition(ref, false);
  if (index > 0 && players_.entry(index).Status == matchlog::kBot && movingTeam != 0) {
    players_.TeamChanged(ref, team);
  }
  // The rights granted for the move are taken away in any case, as they always were.
  commands_.SendRconCmd(id + ".isAdmin=0;");
  commands_.SendRconCmd("bottomprint(" + id +
                        ", \"[Vexmoor]: The admin has changed your team\", 5);");
}

std::optional<std::string> PlayerAdmin::MessageToPlayer(const MessageDialog& dialog) {
  const auto id = validId();
  if (!id) return "no player with a client id is selected";
  const auto seconds = platform::parseWholeNumber(dialog.seconds);
  if (!seconds) return "the seconds must be a whole number";
  // The seconds are printed from the parsed number, so the field's raw text does not reach the
  // command; only the message needs escaping.
  commands_.SendRconCmd(std::string(dialog.center ? "centerPrint" : "bottomPrint") + "(" + *id +
                        ", \"" + scriptString(dialog.text) + "\", " + std::to_string(*seconds) +
                        ");");
  return std::nullopt;
}

std::optional<std::string> PlayerAdmin::MessageToAll(const MessageDialog& dialog) {
  const auto seconds = platform::parseWholeNumber(dialog.seconds);
  if (!seconds) return "the seconds must be a whole number";
  commands_.SendRconCmd(std::string(dialog.center ? "centerPrintAll" : "bottomPrintAll") + "(\"" +
                        scriptString(dialog.text) + "\", " + std::to_string(*seconds) + ");");
  return std::nullopt;
}

}  // namespace admin
