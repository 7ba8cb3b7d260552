// TIRCClient's incoming lines: each one parsed and handed to its handler, and the handlers of
// the server's commands for messages, joins, parts, kicks, nick changes and quits; its ERROR
// is raised with the reason it gives.
#include "irc/irc_client.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "irc/ctcp.h"
#include "irc/irc_client_internal.h"

namespace irc {

// --- parsing ---

void TIRCClient::takeLine(std::string_view line) {
  // Only one CR is taken off. A line holding nothing else is then empty and is dropped before it
  // counts as a sign of life from the server.
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty()) return;
  serverSpoke_ = true;
  heardFromServer();
  const std::uint64_t session = session_;
  if (OnReceive) OnReceive(std::string(line));
  // A handler that reconnected or disconnected has ended the session this line came from, so it
  // must not reach the new one's state.
  if (session != session_) return;
  std::optional<IrcLine> parsed = parseIrcLine(line);
  if (!parsed) return;
  message_ = std::move(*parsed);
  prefixAddress_ = message_.address();
  // The hold lasts until dispatch returns, so the handlers can pass &sender to events even after
  // taking the sender out of a channel.
  const Hold sender(*this, users_.Add(message_.nick, prefixAddress_));
  dispatch(sender.user());
}

void TIRCClient::dispatch(TUser& sender) {
  if (OnRaw) {
    bool suppress = false;
    OnRaw(&sender, message_.command, message_.paramText, suppress);
    // Suppressing skips the client's own work too: a suppressed PING gets no PONG, and a
    // suppressed JOIN records no channel or member.
    if (suppress) return;
  }
  if (const std::optional<int> number = replyNumber(message_.command)) {
    dispatchNumeric(sender, *number);
  } else {
    dispatchCommand(sender);
  }
}

void TIRCClient::dispatchCommand(TUser& sender) {
  const std::string& command = message_.command;
  if (command == "PRIVMSG") return onPrivmsg(sender);
  if (command == "NOTICE") return onNotice(sender);
  if (command == "JOIN") return onJoin(sender);
  if (command == "PART") return onPart(sender);
  if (command == "QUIT") return onQuit(sender);
  if (command == "NICK") return onNick(sender);
  if (command == "MODE") return onMode(sender);
  if (command == "KICK") return onKick(sender);
  if (command == "PING") {
    // The answer comes before the event, so a slow handler cannot delay it.
    answerPing(p(1));
    if (OnPingPong) OnPingPong();
    return;
  }
  if (command == "ERROR") {
    if (OnServerError) OnServerError(p(1));
    return;
  }
  if (command == "INVITE") {
    if (OnInvite) OnInvite(&sender, p(2));
    return;
  }
  if (command == "KILL") {
    if (OnKill) OnKill(&sender, p(1), p(2));
    return;
  }
  if (command == "WALLOPS") {
    if (OnWallops) OnWallops(&sender, p(1));
    return;
  }
  // With SASL off, CAP and AUTHENTICATE fall through to OnUnknownCommand.
  if (command == "CAP" && sasl_ != Sasl::off) return onCap(sender);
  if (command == "AUTHENTICATE" && sasl_ != Sasl::off) return onAuthenticate();
  if (OnUnknownCommand) OnUnknownCommand(&sender, command, message_.paramText);
}

// --- commands ---

void TIRCClient::onPrivmsg(TUser& sender) {
  if (p(2).starts_with(kCtcpDelimiter)) return ctcpQuery(sender);
  if (OnMessage) OnMessage(&sender, channels_.Find(p(1)), p(2));
}

void TIRCClient::onNotice(TUser& sender) {
  // A CTCP text in a notice is only reported, not answered; otherwise two clients could keep
  // answering each other.
  if (p(2).starts_with(kCtcpDelimiter)) return ctcpAnswer(sender);
  if (OnNotice) OnNotice(&sender, channels_.Find(p(1)), p(2));
}

void TIRCClient::onJoin(TUser& sender) {
  if (message_.nick != CurrentNick_) {
    TChannel* channel = channels_.Find(p(1));
    if (!channel) return;
    channel->MemberJoined(&sender);
    // The pointer is compared with a fresh lookup before use, because the channel may have left
    // the list meanwhile.
    if (OnJoin && channels_.Find(p(1)) == channel) OnJoin(&sender, channel);
    return;
  }
  const std::string name = p(1);
  TChannel& channel = channels_.Add(name);
  channel.Joined = true;
  // Joined is set first, so handlers that run while the request is sent already see the channel as
  // ours. Sending reports to OnSend, hence the new lookup below.
  Mode(name, {}, {});  // asks for the channel's modes
  if (OnJoined && channels_.Find(name) == &channel) OnJoined(&channel);
}

void TIRCClient::onPart(TUser& sender) {
  // The reason travels in the user record, since OnPart carries no text. OnKick and OnQuit rely on
  // Message in the same way.
  sender.Message = p(2);
  const std::string name = p(1);
  TChannel* channel = channels_.Find(name);
  if (!channel) return;
  if (message_.nick != CurrentNick_) {
    // The member leaves before OnPart runs, whereas a kick or a quit updates the channels after
    // its event.
    channel->MemberParted(&sender);
    if (OnPart && channels_.Find(name) == channel) OnPart(&sender, channel);
    return;
  }
  channel->Joined = false;
  channel->LeaveReason = lrParted;
  if (OnParted) OnParted(channel);
  // Removal waits until OnParted has returned, as the handler is given the channel itself. It goes
  // by the copied name because the handler may have made the pointer stale.
  channels_.Remove(name);
}

void TIRCClient::onKick(TUser& sender) {
  sender.Message = p(3);
  const std::string name = p(1);
  TChannel* channel = channels_.Find(name);
  if (!channel) return;
  if (p(2) != CurrentNick_) {
    // The victim may be someone not seen before, so a record is added without an address. The hold
    // keeps it valid through the event and the removal below.
    const Hold victim(*this, users_.Add(p(2), {}));
    victim.user().Message = p(3);
    const std::uint64_t directory = directory_;
    if (OnKick) OnKick(&sender, &victim.user(), channel);
    // A cleared directory took the victim's record with it; neither it nor the old channel may be
    // touched.
    if (directory != directory_) return;
    if (TChannel* still = channels_.Find(name)) still->MemberKicked(&victim.user());
    return;
  }
  channel->Joined = false;
  channel->LeaveReason = lrKicked;
  if (OnKicked) OnKicked(&sender, channel);
  channels_.Remove(name);
}

void TIRCClient::onNick(TUser& sender) {
  const std::string newNick = p(1);
  const std::uint64_t directory = directory_;
  // For our own nick, CurrentNick_ changes before the event, so Nick() already gives the new one.
  // The user record is renamed only afterwards: when anna becomes bob, the handler gets anna's
  // record and "bob".
  if (message_.nick == CurrentNick_) {
    CurrentNick_ = newNick;
    if (OnNickChanged) OnNickChanged();
  } else if (OnNickChange) {
    OnNickChange(&sender, newNick);
  }
  if (directory != directory_) return;
  // The channels go first, while the record has not yet been renamed.
  channels_.RenameMember(&sender, newNick);
  users_.Rename(sender, newNick);
}

void TIRCClient::onQuit(TUser& sender) {
  sender.Message = p(1);
  const std::uint64_t directory = directory_;
  if (OnQuit) OnQuit(&sender);
  // Membership ends after OnQuit, so the handler can still find the channels the user was in.
  if (directory == directory_) channels_.MemberQuit(&sender);
}

}  // namespace irc
