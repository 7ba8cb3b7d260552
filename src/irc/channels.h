// The channels the client is in, found by name with the case of ASCII letters ignored, each
// with its topic, modes and member list. A member list holds nicks; the records stay in the
// user directory. Changes are reported through the channel's OnChannelUpdate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "irc/users.h"

namespace irc {

// A set of channel modes in one byte.
using TChannelModes = std::uint8_t;
enum TChannelMode : TChannelModes {
  cmPrivate = 1,      // p
  cmSecret = 2,       // s
  cmInviteOnly = 4,   // i
  cmTopicLocked = 8,  // t
  cmNoExternal = 16,  // n
  cmModerated = 32,   // m
  cmLimit = 64,       // l
  cmKey = 128,        // k
};

enum TMemberFlag : int { mfOp = 1, mfVoice = 2 };

enum TLeaveReason : std::uint8_t { lrNone = 0, lrParted = 1, lrKicked = 2 };

enum TChannelUpdateType : std::uint8_t {
  cuModes = 0,        // modes, limit or key stored
  cuTopic = 1,        // topic stored
  cuMemberFlags = 2,  // user: the member; info: its new flags
  cuNames = 3,        // a names reply ended
  cuNick = 4,         // user: the member; info: its position
  cuJoin = 5,         // user: the member; info: its new position
  cuPart = 6,         // user: the member; info: its position before removal
  cuKick = 7,         // as cuPart
  cuQuit = 8,         // as cuPart
};

class TChannel;
// user is nullptr and info 0 where the update names no member.
using TOnChannelUpdate =
    std::function<void(TChannel& sender, TChannelUpdateType updateType, TUser* user, int info)>;

struct ChannelMember {
  std::string Nick;
  int Flags = 0;  // TMemberFlag bits

  bool operator==(const ChannelMember&) const = default;
};

class TChannel {
 public:
  TChannel(std::string_view name, TUsers& users, TOnChannelUpdate onChannelUpdate);
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  const std::string& Name() const { return name_; }  // as given when the record was made
  const std::string& Topic() const { return topic_; }
  TChannelModes Modes() const { return modes_; }
  int Limit() const { return limit_; }  // 0: none
  const std::string& Key() const { return key_; }
  // In the order they were added.
  const std::vector<ChannelMember>& Members() const { return members_; }

  bool Joined = false;  // from the client's own JOIN until it parts or is kicked
  TLeaveReason LeaveReason = lrNone;
  TOnChannelUpdate OnChannelUpdate;

  // Each stores its value and reports, changed or not.
  void SetTopicText(std::string_view text);
  void SetModes(TChannelModes modes);
  void SetLimit(int limit);
  void SetKey(std::string_view key);

  // Position in Members, or -1.
  int IndexOf(std::string_view nick) const;
  // One entry of a names reply: "@nick" is an op, "+nick" voiced, "@nick+" both. A new member
  // holds a reference in the user directory for good, and its record is returned; a known
  // member changes nothing and gives nullptr. Reports nothing.
  TUser* AddName(std::string_view entry, std::string_view address);
  // A names reply ended: its entries are all in.
  void NamesEnded() { report(cuNames, nullptr, 0); }

  // Each acts on a member only; user may be nullptr.
  void Op(TUser* user) { setFlag(user, mfOp, true); }
  void Deop(TUser* user) { setFlag(user, mfOp, false); }
  void Voice(TUser* user) { setFlag(user, mfVoice, true); }
  void Devoice(TUser* user) { setFlag(user, mfVoice, false); }
  // The member found under the record's current nick takes newNick, keeping its flags.
  void RenameMember(TUser* user, std::string_view newNick);
  // Appends a user who is not yet a member, with no flags.
  void MemberJoined(TUser* user);
  // Each reports first, with the member still in the list, then removes it.
  void MemberParted(TUser* user) { removeMember(user, cuPart); }
  void MemberKicked(TUser* user) { removeMember(user, cuKick); }
  void MemberQuit(TUser* user) { removeMember(user, cuQuit); }

 private:
  void report(TChannelUpdateType updateType, TUser* user, int info);
  int memberIndex(const TUser* user) const;
  void setFlag(TUser* user, int flag, bool on);
  void removeMember(TUser* user, TChannelUpdateType updateType);

  std::string name_;
  TUsers& users_;
  std::string topic_;
  TChannelModes modes_ = 0;
  int limit_ = 0;
  std::string key_;
  std::vector<ChannelMember> members_;
};

class TChannels {
 public:
  explicit TChannels(TUsers& users) : users_(users) {}
  TChannels(const TChannels&) = delete;
  TChannels& operator=(const TChannels&) = delete;

  // Each channel made from now on takes this handler.
  TOnChannelUpdate OnChannelUpdate;

  // Position in name order, or -1.
  int IndexOf(std::string_view name) const;
  TChannel* Find(std::string_view name) const;
  int Count() const { return static_cast<int>(channels_.size()); }

  // A fresh record; one of the same name is freed first.
  TChannel& Add(std::string_view name);
  void Remove(std::string_view name);
  void Clear() { channels_.clear(); }

  // The channel operations of the same name, on every channel in name order.
  void RenameMember(TUser* user, std::string_view newNick);
  void MemberQuit(TUser* user);

 private:
  using Records = std::vector<std::unique_ptr<TChannel>>;
  Records::const_iterator lowerBound(std::string_view name) const;
  Records::const_iterator filedAt(std::string_view name) const;

  TUsers& users_;
  Records channels_;  // in name order, one per name
};

}  // namespace irc
