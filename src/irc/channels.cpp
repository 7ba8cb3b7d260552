/*
 * Keeps channels with their topic, modes and members, and tells a listener of changes. TChannels
 * holds them sorted by name without regard to case and finds them by binary search; each TChannel
 * searches its unsorted members one by one. Changes to a channel go through report, except in
 * AddName, which fills the member list silently. Users are matched by their current nick, so the
 * timing of a rename matters.
 */
#include "irc/channels.h"

#include <algorithm>
#include <utility>

#include "irc/irc_case.h"

namespace irc {

TChannel::TChannel(std::string_view name, TUsers& users, TOnChannelUpdate onChannelUpdate)
    : OnChannelUpdate(std::move(onChannelUpdate)), name_(name), users_(users) {}

// What info means depends on the update: a member's index for joins, renames and removals, the new
// flags for cuMemberFlags, otherwise 0.
void TChannel::report(TChannelUpdateType updateType, TUser* user, int info) {
  if (OnChannelUpdate) OnChannelUpdate(*this, updateType, user, info);
}

void TChannel::SetTopicText(std::string_view text) {
  topic_ = text;
  report(cuTopic, nullptr, 0);
}

void TChannel::SetModes(TChannelModes modes) {
  modes_ = modes;
  report(cuModes, nullptr, 0);
}

void TChannel::SetLimit(int limit) {
  limit_ = limit;
  report(cuModes, nullptr, 0);
}

void TChannel::SetKey(std::string_view key) {
  key_ = key;
  report(cuModes, nullptr, 0);
}

int TChannel::IndexOf(std::string_view nick) const {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (sameIgnoringCase(members_[i].Nick, nick)) return static_cast<int>(i);
  }
  return -1;
}

int TChannel::memberIndex(const TUser* user) const {
  return user == nullptr ? -1 : IndexOf(user->Nick());
}

// Splits the status marks from the nick: "@Bob+" gives Bob with mfOp and mfVoice, "+Bob" gives
// mfVoice alone. A nick already listed gives nullptr and keeps its old flags.
TUser* TChannel::AddName(std::string_view entry, std::string_view address) {
  int flags = 0;
  std::string_view nick = entry;
  if (nick.starts_with('@')) {
    flags = mfOp;
    nick.remove_prefix(1);
    if (nick.ends_with('+')) {
      flags |= mfVoice;
      nick.remove_suffix(1);
    }
  } else if (nick.starts_with('+')) {
    flags = mfVoice;
    nick.remove_prefix(1);
  }
  if (IndexOf(nick) >= 0) return nullptr;
  TUser& user = users_.Add(nick, address);
  members_.push_back({std::string(nick), flags});
  return &user;
}

void TChannel::setFlag(TUser* user, int flag, bool on) {
  const int index = memberIndex(user);
  if (index < 0) return;
  int& flags = members_[index].Flags;
  flags = on ? (flags | flag) : (flags & ~flag);
  report(cuMemberFlags, user, flags);
}

// The member is found by user->Nick(), so this must run while the user still has the old nick.
void TChannel::RenameMember(TUser* user, std::string_view newNick) {
  const int index = memberIndex(user);
  if (index < 0) return;
  members_[index].Nick = newNick;
  report(cuNick, user, index);
}

void TChannel::MemberJoined(TUser* user) {
  if (user == nullptr || memberIndex(user) >= 0) return;
  members_.push_back({user->Nick(), 0});
  report(cuJoin, user, static_cast<int>(members_.size()) - 1);
}

void TChannel::removeMember(TUser* user, TChannelUpdateType updateType) {
  const int index = memberIndex(user);
  if (index < 0) return;
  // Reported before the erase, so the listener can still read the member at index. It must not
  // change the list, as the same index is erased afterwards.
  report(updateType, user, index);
  members_.erase(members_.begin() + index);
}

TChannels::Records::const_iterator TChannels::lowerBound(std::string_view name) const {
  return std::lower_bound(channels_.begin(), channels_.end(), name,
                          [](const std::unique_ptr<TChannel>& channel, std::string_view key) {
                            return compareIgnoringCase(channel->Name(), key) < 0;
                          });
}

TChannels::Records::const_iterator TChannels::filedAt(std::string_view name) const {
  const auto it = lowerBound(name);
  // lowerBound gives the first name not below the one asked: with #alpha and #gamma filed, #beta
  // lands on #gamma, so the name is compared again.
  return it != channels_.end() && sameIgnoringCase((*it)->Name(), name) ? it : channels_.end();
}

int TChannels::IndexOf(std::string_view name) const {
  const auto it = filedAt(name);
  return it == channels_.end() ? -1 : static_cast<int>(it - channels_.begin());
}

TChannel* TChannels::Find(std::string_view name) const {
  const auto it = filedAt(name);
  return it == channels_.end() ? nullptr : it->get();
}

TChannel& TChannels::Add(std::string_view name) {
  // A channel already filed under the name is destroyed and replaced by an empty one, so pointers
  // to it from Find go stale. The place is looked up afterwards because the removal shifts the
  // list.
  Remove(name);
  const auto it = lowerBound(name);
  return **channels_.insert(it, std::make_unique<TChannel>(name, users_, OnChannelUpdate));
}

void TChannels::Remove(std::string_view name) {
  const auto it = filedAt(name);
  if (it != channels_.end()) channels_.erase(it);
}

void TChannels::RenameMember(TUser* user, std::string_view newNick) {
  for (const auto& channel : channels_) channel->RenameMember(user, newNick);
}

void TChannels::MemberQuit(TUser* user) {
  for (const auto& channel : channels_) channel->MemberQuit(user);
}

}  // namespace irc
