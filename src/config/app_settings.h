// The in-memory settings of the [data] section: one field per key, named by the key. Numbers
// are kept as the user typed them; each reader converts them with its own fallback.
#pragma once

#include <string>

namespace config {

struct AppSettings {
  std::string ircserver = "127.0.0.1";
  std::string ircserverport = "6667";
  std::string nick = "BotNick";
  std::string altnick = "Alt|Nick";
  std::string channel = "#tfcmatch";
  // The key of a channel that asks for one (mode +k), sent with every join.
  std::string channelkey;  // plain in memory; protected in the file
  std::string server = "127.0.0.1";
  std::string rconport = "28000";
  std::string rconpassword;  // plain in memory; protected in the file
  std::string rconcmd;
  std::string myip;
  std::string reconnectdelay = "25";
  std::string t2reconnectdelay = "20";
  std::string autojoindelay = "10";
  std::string minchars = "0";
  std::string minutes = "2";
  // The IRC pace: a burst of lines, then one per interval in ms.
  std::string floodburst = "5";
  std::string floodinterval = "2000";
  std::string favindex = "-1";
  // SASL PLAIN account; both set, the IRC client logs in with them at registration.
  std::string ircsasluser;
  std::string ircsaslpassword;  // plain in memory; protected in the file
  // The match history: an SQLite file (empty: vexmoor-history.sqlite beside the settings), or
  // the PostgreSQL server of a "postgresql://" URL, which wins when set.
  std::string historyfile;
  std::string historyurl;  // its password plain in memory; protected in the file

  bool autoresolve = true;
  bool ircreconnect = true;
  bool t2reconnect = true;
  bool autojoin = true;
  // Report flags: which events are announced.
  bool enemykills = true;
  bool teamkills = true;
  bool selfkills = true;
  bool envkills = true;
  bool teamchanges = true;
  bool generator = true;
  bool flagmessages = true;
  bool publicchatter = true;
  bool teamchatter = true;
  bool wavchatter = true;
  bool sounds = false;
  bool joinsdisc = true;
  // "false" leaves the channel topic to the channel's operators.
  bool settopic = true;
  bool ircssl = false;       // the IRC connection runs over TLS
  bool ircsslverify = true;  // false accepts a server certificate that fails the checks
  // The window program connects these sessions at start; headless always does.
  bool ircautoconnect = false;
  bool t2autoconnect = false;
  bool history = true;  // every finished match is kept in the match history

  bool operator==(const AppSettings&) const = default;
};

}  // namespace config
