/*
 * Changes the game server's settings by sending script assignments through commands_. Fixed
 * choices come from the serverMenu table and go through choose; free numbers and the server
 * password go through one shared dialog, which an open method prepares and the matching OK method
 * reads. A new player limit, from either path, is also copied into server_ by setMaxPlayers, which
 * then tells the listener.
 */
#include "admin/server_settings.h"

#include "admin/player_admin.h"
#include "platform/whole_number.h"

namespace admin {
namespace {

struct CustomForm {
  std::string_view caption;
  std::string_view label;
  std::string_view variable;
};

const CustomForm& formOf(CustomValue value) {
  static const CustomForm kForms[] = {
      {"Timelimit", "Minutes:", "$Host::TimeLimit"},
      {"Maximum Players", "Max. Players:", "$Host::MaxPlayers"},
      {"Ban Time", "Ban Time (secs):", "$Host::BanTime"},
      {"KickBan Time", "KickBan Time (secs):", "$Host::KickBanTime"},
  };
  // The enum's value is the row index, so the rows of kForms must stand in the order of
  // CustomValue; a new value needs its row at the same place.
  return kForms[static_cast<int>(value)];
}

}  // namespace

// The last field is filled only in the rows that set the player limit, and must repeat the number
// in the command, since choose copies it into server_. "Aliases" runs the other way round from its
// variable: On sends NoSmurfs = 0. The table is static, so references to its entries stay valid
// after the call.
const std::vector<ServerMenuEntry>& serverMenu() {
  // clang-format off
  static const std::vector<ServerMenuEntry> kMenu = {
      {"Timelimit", "5", "$Host::TimeLimit = 5;", ""},
      {"Timelimit", "10", "$Host::TimeLimit = 10;", ""},
      {"Timelimit", "15", "$Host::TimeLimit = 15;", ""},
      {"Timelimit", "20", "$Host::TimeLimit = 20;", ""},
      {"Timelimit", "25", "$Host::TimeLimit = 25;", ""},
      {"Timelimit", "30", "$Host::TimeLimit = 30;", ""},
      {"Timelimit", "35", "$Host::TimeLimit = 35;", ""},
      {"Timelimit", "40", "$Host::TimeLimit = 40;", ""},
      {"Timelimit", "45", "$Host::TimeLimit = 45;", ""},
      {"Timelimit", "50", "$Host::TimeLimit = 50;", ""},
      {"Timelimit", "55", "$Host::TimeLimit = 55;", ""},
      {"Timelimit", "60", "$Host::TimeLimit = 60;", ""},
      {"Max. Players", "16", "$Host::MaxPlayers = 16;", "16"},
      {"Max. Players", "20", "$Host::MaxPlayers = 20;", "20"},
      {"Max. Players", "32", "$Host::MaxPlayers = 32;", "32"},
      {"Max. Players", "40", "$Host::MaxPlayers = 40;", "40"},
      {"Max. Players", "64", "$Host::MaxPlayers = 64;", "64"},
      {"Max. Players", "128", "$Host::MaxPlayers = 128;", "128"},
      {"Team Damage", "On", "$Host::TeamDamageOn = 1;", ""},
      {"Team Damage", "Off", "$Host::TeamDamageOn = 0;", ""},
      {"Aliases", "On", "$Host::NoSmurfs = 0;", ""},
      {"Aliases", "Off", "$Host::NoSmurfs = 1;", ""},
      {"Admin Player Votes", "On", "$Host::allowAdminPlayerVotes = 1;", ""},
      {"Admin Player Votes", "Off", "$Host::allowAdminPlayerVotes = 0;", ""},
      {"Team Damage Votes", "On", "$Host::allowTeamDamageVotes = 1;", ""},
      {"Team Damage Votes", "Off", "$Host::allowTeamDamageVotes = 0;", ""},
      {"Tournament Votes", "On", "$Host::allowTournamentVotes = 1;", ""},
      {"Tournament Votes", "Off", "$Host::allowTournamentVotes = 0;", ""},
      {"Ban Time", "1800 secs (default)", "$Host::BanTime = 1800;", ""},
      {"KickBan Time", "300 secs (Default)", "$Host::KickBanTime = 300;", ""},
      {"", "Export Settings", "export( \"$Host::*\", \"prefs/ServerPrefs.cs\", false );", ""},
  };
  // clang-format on
  return kMenu;
}

void ServerSettings::setMaxPlayers(bool written, std::string limit) {
  // When SendRconCmd reports false, the stored limit stays as it was and no listener is called.
  if (!written) return;
  server_.MaxPlayers = std::move(limit);
  if (statusChanged) statusChanged();
}

void ServerSettings::choose(const ServerMenuEntry& entry) {
  const bool written = commands_.SendRconCmd(entry.command);
  if (!entry.maxPlayers.empty()) setMaxPlayers(written, std::string(entry.maxPlayers));
}

// The text is left alone, so the box opens with whatever the dialog last held. Masking is switched
// off because the password form may have left it on.
void ServerSettings::openCustom(CustomValue value) {
  dialog.caption = formOf(value).caption;
  dialog.label = formOf(value).label;
  dialog.masked = false;
}

std::optional<std::string> ServerSettings::customOk(CustomValue value) {
  const auto number = platform::parseWholeNumber(dialog.text);
  if (!number) return "\"" + dialog.text + "\" is not a whole number; nothing was sent";
  // The command carries the parsed number, not the typed text, so nothing else from the field can
  // get into the script.
  const std::string decimal = std::to_string(*number);
  const bool written =
      commands_.SendRconCmd(std::string(formOf(value).variable) + " = " + decimal + ";");
  if (value == CustomValue::MaxPlayers) setMaxPlayers(written, decimal);
  return std::nullopt;
}

void ServerSettings::openServerPassword() {
  dialog.caption = "Server Password";
  dialog.label = "Server Password:";
  // The dialog is shared, so a number left from a custom value would otherwise show up as the
  // start of the password.
  dialog.text.clear();
  dialog.masked = true;
}

void ServerSettings::serverPasswordOk() {
  // An empty field still sends the command, with "" as the password.
  commands_.SendRconCmd("$Host::Password = \"" + scriptString(dialog.text) + "\";");
  // Cleared at once so that the password does not appear unmasked when openCustom next shows the
  // same dialog.
  dialog.text.clear();
}

}  // namespace admin
