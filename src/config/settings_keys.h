// The sections and keys of the settings file and the form of each value: what loading, saving
// and the start-up check of the file share, so that a key known to one is known to all.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_settings.h"
#include "config/stored_settings.h"

namespace config::keys {

enum class Form {
  text,
  number,     // a whole number; a text that is none falls back to the reader's default
  port,       // a whole number from 1 to 65535
  flag,       // "true" or "false"
  password,   // stored protected
  placement,  // five whole numbers: left, top, height, width, state
  url,        // empty or a postgresql:// URL; a password in it is stored protected
};

inline constexpr std::string_view kData = "data";
inline constexpr std::string_view kPlacementSection = "Windows";
inline constexpr std::string_view kPlacementKey = "MainForm";
inline constexpr std::string_view kFavorites = "favorites";
inline constexpr std::string_view kFavoritesCount = "favoritescount";
inline constexpr int kMaxFavorites = 100;

struct TextKey {
  std::string_view key;
  std::string AppSettings::*field;
  Form form;
};

// The [data] texts before and after the admin password, in the order of loading.
inline constexpr std::array<TextKey, 7> kConnectionKeys = {{
    {"ircserver", &AppSettings::ircserver, Form::text},
    {"ircserverport", &AppSettings::ircserverport, Form::port},
    {"nick", &AppSettings::nick, Form::text},
    {"altnick", &AppSettings::altnick, Form::text},
    {"channel", &AppSettings::channel, Form::text},
    {"server", &AppSettings::server, Form::text},
    {"rconport", &AppSettings::rconport, Form::port},
}};
inline constexpr std::array<TextKey, 7> kTimingKeys = {{
    {"reconnectdelay", &AppSettings::reconnectdelay, Form::number},
    {"t2reconnectdelay", &AppSettings::t2reconnectdelay, Form::number},
    {"autojoindelay", &AppSettings::autojoindelay, Form::number},
    {"minchars", &AppSettings::minchars, Form::number},
    {"minutes", &AppSettings::minutes, Form::number},
    {"floodburst", &AppSettings::floodburst, Form::number},
    {"floodinterval", &AppSettings::floodinterval, Form::number},
}};
// The other [data] texts, each read and written in a place of its own.
inline constexpr std::array<TextKey, 6> kOtherDataTexts = {{
    {"rconcmd", &AppSettings::rconcmd, Form::text},
    {"myip", &AppSettings::myip, Form::text},
    {"ircsasluser", &AppSettings::ircsasluser, Form::text},
    {"historyfile", &AppSettings::historyfile, Form::text},
    {"historyurl", &AppSettings::historyurl, Form::url},
    {"favindex", &AppSettings::favindex, Form::number},
}};

// A [data] password: plain in memory, protected in the file, and the stored text kept aside
// when it cannot be opened. what names it in a notice.
struct PasswordKey {
  std::string_view key;
  std::string AppSettings::*plain;
  std::string StoredSettings::*unreadable;
  std::string_view what;
};

inline constexpr std::array<PasswordKey, 3> kPasswords = {{
    {"rconpassword", &AppSettings::rconpassword, &StoredSettings::unreadableRconpassword,
     "admin password"},
    {"ircsaslpassword", &AppSettings::ircsaslpassword, &StoredSettings::unreadableIrcsaslpassword,
     "IRC account password"},
    {"channelkey", &AppSettings::channelkey, &StoredSettings::unreadableChannelkey, "channel key"},
}};

struct FlagKey {
  std::string_view key;
  bool AppSettings::*field;
};

inline constexpr std::array<FlagKey, 22> kFlags = {{
    {"autoresolve", &AppSettings::autoresolve},
    {"ircreconnect", &AppSettings::ircreconnect},
    {"t2reconnect", &AppSettings::t2reconnect},
    {"autojoin", &AppSettings::autojoin},
    {"enemykills", &AppSettings::enemykills},
    {"teamkills", &AppSettings::teamkills},
    {"selfkills", &AppSettings::selfkills},
    {"envkills", &AppSettings::envkills},
    {"teamchanges", &AppSettings::teamchanges},
    {"generator", &AppSettings::generator},
    {"flagmessages", &AppSettings::flagmessages},
    {"publicchatter", &AppSettings::publicchatter},
    {"teamchatter", &AppSettings::teamchatter},
    {"wavchatter", &AppSettings::wavchatter},
    {"sounds", &AppSettings::sounds},
    {"joinsdisc", &AppSettings::joinsdisc},
    {"settopic", &AppSettings::settopic},
    {"ircssl", &AppSettings::ircssl},
    {"ircsslverify", &AppSettings::ircsslverify},
    {"ircautoconnect", &AppSettings::ircautoconnect},
    {"t2autoconnect", &AppSettings::t2autoconnect},
    {"history", &AppSettings::history},
}};

// The player grids' column widths: the key is the section's prefix and the column's suffix.
inline constexpr std::array<std::string_view, 20> kTeamColumnSuffixes = {
    "name", "tot", "off", "def", "c",  "k",  "tu", "d",  "tk",  "sk",
    "ea",   "ck",  "fr",  "fd",  "gd", "gr", "gk", "ip", "cid", "pid"};
inline constexpr std::array<std::string_view, 4> kNoTeamColumnSuffixes = {"name", "ip", "cid",
                                                                          "pid"};
struct GridSection {
  std::string_view section;
  std::string_view prefix;
};
inline constexpr GridSection kGridBlue{"gridblue", "blue_colwidth_"};
inline constexpr GridSection kGridRed{"gridred", "red_colwidth_"};
inline constexpr GridSection kGridNoTeam{"gridnoteam", "colwidth_"};

struct WindowSection {
  std::string_view section;
  WindowGeometry StoredSettings::*field;
};

inline constexpr std::array<WindowSection, 4> kWindows = {{
    {"win_irc", &StoredSettings::winIrc},
    {"win_tfc", &StoredSettings::winTfc},
    {"win_grid", &StoredSettings::winGrid},
    {"win_setup", &StoredSettings::winSetup},
}};
inline constexpr std::array<std::string_view, 4> kWindowKeys = {"left", "top", "height", "width"};

// "favorite N".
std::string favoriteSection(int n);
// N of a section named as favoriteSection(N) names it (letter case aside), else nothing.
std::optional<int> favoriteNumber(std::string_view section);

// The sections the program reads, but for the favourite sections, as written when saved.
std::vector<std::string_view> knownSections();
// Whether the program reads this section (letter case aside).
bool isKnownSection(std::string_view section);

struct KeyForm {
  std::string key;
  Form form;
};
// Every key the program reads in a section, with the form of its value; none for a section
// it does not read.
std::vector<KeyForm> keysOf(std::string_view section);

}  // namespace config::keys
