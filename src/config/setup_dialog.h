// The Setup dialog as a model: its fields are the settings themselves, so every change takes
// effect at once. It also keeps the "My IP" address list, the rules of the two fields that
// react to typing, and the channel's Join and Part, whose IRC side the app wires.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/app_settings.h"
#include "platform/local_addresses.h"

namespace config {

// The text fields, named as the dialog's controls. MyIpBox is the text of the address box.
enum class SetupText {
  EditMinutes,
  ServerEdit,
  RconPortEdit,
  RconPasswordEdit,
  T2ReconnectDelayEdit,
  MyIpBox,
  IrcServerEdit,
  IrcServerPortEdit,
  NickEdit,
  AltNickEdit,
  ReconnectDelayEdit,
  MinCharsEdit,
  ChannelEdit,
  AutoJoinDelayEdit,
  IrcSaslUserEdit,
  IrcSaslPasswordEdit,
  ChannelKeyEdit,
};
inline constexpr std::size_t kSetupTextCount = std::size_t(SetupText::ChannelKeyEdit) + 1;

enum class SetupCheck {
  EnemyKills,
  TeamKills,
  SelfKills,
  EnvKills,
  TeamChanges,
  Generator,
  FlagMessages,
  PublicChatter,
  TeamChatter,
  WavChatter,
  JoinsDisc,
  Sounds,
  T2Reconnect,
  CheckBoxAutoResolve,
  IrcReconnect,
  AutoJoin,
  SetTopic,
  IrcSsl,
  IrcSslVerify,
  IrcAutoConnect,
  T2AutoConnect,
};
inline constexpr std::size_t kSetupCheckCount = std::size_t(SetupCheck::T2AutoConnect) + 1;

class SetupDialog {
 public:
  // Settings the dialog has no field for (rconcmd, favindex) are never touched.
  SetupDialog(AppSettings& settings, platform::LocalAddresses& addresses);

  const std::string& text(SetupText field) const;
  void setText(SetupText field, std::string text);
  bool checked(SetupCheck box) const;
  void setChecked(SetupCheck box, bool checked);

  // The drop-down list of the address box; choosing an entry sets the MyIpBox text.
  const std::vector<std::string>& MyIpBoxItems() const { return myIpItems_; }

  // Adds the local addresses not yet listed, in order; selects nothing. The error, in plain
  // words, when the addresses cannot be listed (nothing is added then).
  std::optional<std::string> ResolveIPS();
  // Resolve IP: lists the local addresses afresh and selects the last one.
  std::optional<std::string> ResolveButtonClick();
  // At start-up, after loading: lists the local addresses, then selects the last one when
  // autoresolve is set, else the loaded address (added to the list when it is not in it). With
  // autoresolve set and no address found, the loaded address stays, so that closing does not
  // lose it.
  std::optional<std::string> loadLocalAddresses();

  // After a key release in the minutes field: text that is not a whole number becomes "5"
  // (an empty field stays empty). True when the text was replaced; the view selects it then.
  bool EditMinutesKeyUp();
  // After a key release in the minimum characters field: joinStatusChanged gets
  // "<waiting announcement length>/<the field as a whole number, 0 when it is none>".
  void MinCharsEditKeyUp();

  // Both put "#" in front of a channel name that lacks it, in the field and so in the
  // setting, then ask for the join or part. With an empty field they do nothing and say why.
  std::optional<std::string> btnJoinClick();
  std::optional<std::string> btnPartClick();

  std::function<std::size_t()> pendingAnnouncementLength;
  std::function<void(const std::string& text)> joinStatusChanged;  // status bar panel 1
  std::function<void(const std::string& channel)> joinRequested;
  std::function<void(const std::string& channel)> partRequested;

 private:
  // False, changing nothing, when the field is empty.
  bool prefixChannel();

  AppSettings& settings_;
  platform::LocalAddresses& addresses_;
  std::vector<std::string> myIpItems_;
};

}  // namespace config
