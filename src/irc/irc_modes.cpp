// TIRCClient's modes: MODE lines and mode replies walked letter by letter into the channels'
// modes, ops and voices and into our own user modes, and NAMES replies into channel members.
#include "irc/irc_client.h"

#include <cstdint>

#include "irc/irc_client_internal.h"
#include "platform/whole_number.h"

namespace irc {
namespace {

// The emptiness test comes first because front() on an empty view is undefined.
bool isChannelName(std::string_view name) {
  return !name.empty() && (name.front() == '#' || name.front() == '@');
}

}  // namespace

void TIRCClient::onMode(TUser& sender) {
  (void)sender;
  if (isChannelName(p(1))) {
    TChannel* channel = channels_.Find(p(1));
    if (!channel) return;
    // The handler may reconnect, which changes directory_; this copy shows whether the channels
    // are still those the line was for.
    const std::uint64_t directory = directory_;
    if (OnChannelMode) OnChannelMode(users_.Find(message_.nick), channel, p(2));
    if (directory != directory_) return;
    // With the channel at parameter 1, the letters are parameter 2 and their arguments start at 3.
    // The walk is true only when flags changed, so a lone +o raises OnOp but no
    // OnChannelModeChanged.
    if (channelModeWalk(1) && OnChannelModeChanged) {
      if (TChannel* changed = channels_.Find(p(1))) {
        OnChannelModeChanged(users_.Find(message_.nick), changed);
      }
    }
    return;
  }
  if (p(1) != CurrentNick_) return;
  if (OnUserMode) OnUserMode();
  if (userModeWalk(p(2)) && OnUserModeChanged) OnUserModeChanged();
}

// Takes the letters from left to right; each one that needs an argument uses up the next
// parameter, so "+ov ann bob" gives op to ann and voice to bob. Flags gather in a local copy and
// are stored once at the end, while key, limit, ops and voices go to the channel at once.
bool TIRCClient::channelModeWalk(std::size_t channelParam) {
  const std::string name = p(channelParam);
  TChannel* channel = channels_.Find(name);
  if (!channel) return false;
  const std::uint64_t directory = directory_;
  // Every event may reconnect; then the channel is gone and the walk ends.
  auto gone = [&] {
    if (directory != directory_) return true;
    // Besides testing, this refreshes channel, so later letters work on the record the name finds
    // now.
    channel = channels_.Find(name);
    return channel == nullptr;
  };
  TUser* setter = users_.Find(message_.nick);
  TChannelModes modes = channel->Modes();
  bool adding = true;
  std::size_t argument = channelParam + 2;
  auto nextArgument = [&]() -> std::string { return p(argument++); };
  auto flag = [&](TChannelModes bit) {
    modes =
        adding ? static_cast<TChannelModes>(modes | bit) : static_cast<TChannelModes>(modes & ~bit);
  };
  const std::string letters = p(channelParam + 1);
  for (const char letter : letters) {
    switch (letter) {
      case '+': adding = true; break;
      case '-': adding = false; break;
      case 'b': {
        const std::string hostmask = nextArgument();
        auto& event = adding ? OnBan : OnUnban;
        if (event) event(setter, channel, hostmask);
        if (gone()) return false;
        break;
      }
      case 'i': flag(cmInviteOnly); break;
      case 'm': flag(cmModerated); break;
      case 'n': flag(cmNoExternal); break;
      case 'p': flag(cmPrivate); break;
      case 's': flag(cmSecret); break;
      case 't': flag(cmTopicLocked); break;
      case 'k':
        channel->SetKey(adding ? nextArgument() : std::string());
        flag(cmKey);
        if (gone()) return false;
        break;
      case 'l':
        // A removed limit takes no parameter, so "-l+o ann" still gives op to ann. An argument
        // that does not parse as a number sets 0.
        channel->SetLimit(adding ? platform::parseWholeNumber(nextArgument()).value_or(0) : 0);
        flag(cmLimit);
        if (gone()) return false;
        break;
      case 'o':
      case 'v': {
        TUser* target = users_.Find(nextArgument());
        const bool op = letter == 'o';
        // The event comes before the change, so its handler still sees the channel as it was.
        auto& event = op ? (adding ? OnOp : OnDeop) : (adding ? OnVoice : OnDevoice);
        if (event) event(setter, channel, target);
        if (gone()) return false;
        if (op) {
          adding ? channel->Op(target) : channel->Deop(target);
        } else {
          adding ? channel->Voice(target) : channel->Devoice(target);
        }
        if (gone()) return false;
        break;
      }
      default: break;
    }
  }
  // Letters that cancel out, such as "+m-m" on a channel without cmModerated, count as no change.
  if (modes == channel->Modes()) return false;
  channel->SetModes(modes);
  return true;
}

bool TIRCClient::userModeWalk(std::string_view letters) {
  TUserModes modes = userMode_;
  bool adding = true;
  for (const char letter : letters) {
    TUserModes bit = 0;
    switch (letter) {
      case '+': adding = true; continue;
      case '-': adding = false; continue;
      case 'i': bit = umInvisible; break;
      case 'o': bit = umOperator; break;
      case 's': bit = umServerNotices; break;
      case 'w': bit = umWallops; break;
      default: continue;
    }
    modes = adding ? static_cast<TUserModes>(modes | bit) : static_cast<TUserModes>(modes & ~bit);
  }
  // A letter that repeats a mode we already have, such as "+i" when invisible, must not report a
  // change.
  if (modes == userMode_) return false;
  userMode_ = modes;
  return true;
}

void TIRCClient::namesWalk() {
  TChannel* channel = channels_.Find(p(3));
  if (!channel) return;
  std::string_view names = p(4);
  while (!names.empty()) {
    const std::size_t blank = names.find(' ');
    const std::string_view entry = names.substr(0, blank);
    if (!entry.empty()) channel->AddName(entry, {});
    // The last name has no blank after it. Without this stop npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (blank == npos) break;
    names.remove_prefix(blank + 1);
  }
  channel->NamesEnded();
}

}  // namespace irc
