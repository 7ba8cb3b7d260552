/*
 * Maps each dialog control to a member of the shared AppSettings through two tables of member
 * pointers, so reading or writing a field reads or writes the setting itself. The address list is
 * the dialog's own state: ResolveIPS merges addresses into it, and the two callers decide which
 * entry goes into myip. The key-release handlers expect the typed text to have been stored with
 * setText first, since they look at the setting and not at a widget. Join and Part run through
 * prefixChannel and then call the callbacks the owner has set.
 */
#include "config/setup_dialog.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/whole_number.h"

namespace config {
namespace {

// The control member is there for the order check below; the accessors use the row's position and
// read the member pointer alone.
struct TextSetting {
  SetupText control;
  std::string AppSettings::*setting;
};
struct CheckSetting {
  SetupCheck control;
  bool AppSettings::*setting;
};

// In the order of the enumerations, so that each is found by its value.
constexpr TextSetting kTextSettings[] = {
    {SetupText::EditMinutes, &AppSettings::minutes},
    {SetupText::ServerEdit, &AppSettings::server},
    {SetupText::RconPortEdit, &AppSettings::rconport},
    {SetupText::RconPasswordEdit, &AppSettings::rconpassword},
    {SetupText::T2ReconnectDelayEdit, &AppSettings::t2reconnectdelay},
    {SetupText::MyIpBox, &AppSettings::myip},
    {SetupText::IrcServerEdit, &AppSettings::ircserver},
    {SetupText::IrcServerPortEdit, &AppSettings::ircserverport},
    {SetupText::NickEdit, &AppSettings::nick},
    {SetupText::AltNickEdit, &AppSettings::altnick},
    {SetupText::ReconnectDelayEdit, &AppSettings::reconnectdelay},
    {SetupText::MinCharsEdit, &AppSettings::minchars},
    {SetupText::ChannelEdit, &AppSettings::channel},
    {SetupText::AutoJoinDelayEdit, &AppSettings::autojoindelay},
    {SetupText::IrcSaslUserEdit, &AppSettings::ircsasluser},
    {SetupText::IrcSaslPasswordEdit, &AppSettings::ircsaslpassword},
    {SetupText::ChannelKeyEdit, &AppSettings::channelkey},
};
constexpr CheckSetting kCheckSettings[] = {
    {SetupCheck::EnemyKills, &AppSettings::enemykills},
    {SetupCheck::TeamKills, &AppSettings::teamkills},
    {SetupCheck::SelfKills, &AppSettings::selfkills},
    {SetupCheck::EnvKills, &AppSettings::envkills},
    {SetupCheck::TeamChanges, &AppSettings::teamchanges},
    {SetupCheck::Generator, &AppSettings::generator},
    {SetupCheck::FlagMessages, &AppSettings::flagmessages},
    {SetupCheck::PublicChatter, &AppSettings::publicchatter},
    {SetupCheck::TeamChatter, &AppSettings::teamchatter},
    {SetupCheck::WavChatter, &AppSettings::wavchatter},
    {SetupCheck::JoinsDisc, &AppSettings::joinsdisc},
    {SetupCheck::Sounds, &AppSettings::sounds},
    {SetupCheck::T2Reconnect, &AppSettings::t2reconnect},
    {SetupCheck::CheckBoxAutoResolve, &AppSettings::autoresolve},
    {SetupCheck::IrcReconnect, &AppSettings::ircreconnect},
    {SetupCheck::AutoJoin, &AppSettings::autojoin},
    {SetupCheck::SetTopic, &AppSettings::settopic},
    {SetupCheck::IrcSsl, &AppSettings::ircssl},
    {SetupCheck::IrcSslVerify, &AppSettings::ircsslverify},
    {SetupCheck::IrcAutoConnect, &AppSettings::ircautoconnect},
    {SetupCheck::T2AutoConnect, &AppSettings::t2autoconnect},
};

// The accessors index the tables with the enumeration's value and check no bounds. A missing,
// extra or swapped row would make a control edit another setting, so the check on length and
// position stops the build instead.
template <typename Row, std::size_t N>
constexpr bool inEnumOrder(const Row (&table)[N], std::size_t enumCount) {
  if (N != enumCount) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].control) != i) return false;
  }
  return true;
}
static_assert(inEnumOrder(kTextSettings, kSetupTextCount));
static_assert(inEnumOrder(kCheckSettings, kSetupCheckCount));

constexpr char kDefaultMinutes[] = "5";

}  // namespace

// Both references are kept, so the settings and the address source must outlive the dialog.
SetupDialog::SetupDialog(AppSettings& settings, platform::LocalAddresses& addresses)
    : settings_(settings), addresses_(addresses) {}

// The result refers to the live setting: a later setText or handler call changes what the caller
// sees.
const std::string& SetupDialog::text(SetupText field) const {
  return settings_.*kTextSettings[static_cast<std::size_t>(field)].setting;
}

void SetupDialog::setText(SetupText field, std::string text) {
  settings_.*kTextSettings[static_cast<std::size_t>(field)].setting = std::move(text);
}

bool SetupDialog::checked(SetupCheck box) const {
  return settings_.*kCheckSettings[static_cast<std::size_t>(box)].setting;
}

void SetupDialog::setChecked(SetupCheck box, bool checked) {
  settings_.*kCheckSettings[static_cast<std::size_t>(box)].setting = checked;
}

// The search runs against the growing list, so an address that appears twice in one answer is
// added once too. With A listed and B, A, B found, the list becomes A, B.
std::optional<std::string> SetupDialog::ResolveIPS() {
  platform::LocalAddressList local = addresses_.list();
  if (local.error) return local.error;
  for (std::string& address : local.addresses) {
    if (std::find(myIpItems_.begin(), myIpItems_.end(), address) == myIpItems_.end()) {
      myIpItems_.push_back(std::move(address));
    }
  }
  return std::nullopt;
}

// The list is emptied before the lookup, so old entries are gone even when it fails; myip then
// keeps its former value.
std::optional<std::string> SetupDialog::ResolveButtonClick() {
  myIpItems_.clear();
  std::optional<std::string> error = ResolveIPS();
  if (!myIpItems_.empty()) settings_.myip = myIpItems_.back();
  return error;
}

// An error does not end the work early: the loaded address is still put in the list, and the error
// is returned afterwards for the caller to show.
std::optional<std::string> SetupDialog::loadLocalAddresses() {
  std::optional<std::string> error = ResolveIPS();
  if (settings_.autoresolve) {
    if (!myIpItems_.empty()) settings_.myip = myIpItems_.back();
    return error;
  }
  const std::string& loaded = settings_.myip;
  // With A and B found and C loaded, the list becomes A, B, C and myip stays C. An empty setting
  // adds no blank entry.
  if (!loaded.empty() &&
      std::find(myIpItems_.begin(), myIpItems_.end(), loaded) == myIpItems_.end()) {
    myIpItems_.push_back(loaded);
  }
  return error;
}

// Empty text is let through so that the user can clear the field and type a new number without "5"
// appearing in between.
bool SetupDialog::EditMinutesKeyUp() {
  std::string& minutes = settings_.minutes;
  if (minutes.empty() || platform::parseWholeNumber(minutes)) return false;
  minutes = kDefaultMinutes;
  return true;
}

// An unset length callback counts as 0. With 40 characters waiting and "12" in the field, the text
// is "40/12"; with "abc" it is "40/0".
void SetupDialog::MinCharsEditKeyUp() {
  const std::size_t waiting = pendingAnnouncementLength ? pendingAnnouncementLength() : 0;
  const std::int32_t minChars = platform::parseWholeNumber(settings_.minchars).value_or(0);
  if (joinStatusChanged)
    joinStatusChanged(std::to_string(waiting) + "/" + std::to_string(minChars));
}

// Works on the setting in place, so the name passed on by Join or Part is the one the field shows.
// "abc" becomes "#abc", and a second call leaves it alone.
bool SetupDialog::prefixChannel() {
  std::string& channel = settings_.channel;
  if (channel.empty()) return false;
  if (channel.front() != '#') channel.insert(0, "#");
  return true;
}

// The name is prefixed even when no joinRequested callback is set; success means the request was
// passed on, not that the channel was joined.
std::optional<std::string> SetupDialog::btnJoinClick() {
  if (!prefixChannel()) return "no channel name to join; type one under Name";
  if (joinRequested) joinRequested(settings_.channel);
  return std::nullopt;
}

std::optional<std::string> SetupDialog::btnPartClick() {
  if (!prefixChannel()) return "no channel name to part; type one under Name";
  if (partRequested) partRequested(settings_.channel);
  return std::nullopt;
}

}  // namespace config
