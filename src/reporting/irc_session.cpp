#include "reporting/irc_session.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "irc/irc_case.h"
#include "platform/whole_number.h"
#include "reporting/program_texts.h"

namespace reporting {
namespace {

// The refusal of a server that has banned us; asking again soon cannot help.
constexpr std::string_view kBannedNumeric = "465";
// A channel's refusal of what only its operators may do; for us, setting the topic.
constexpr std::string_view kNotOperatorNumeric = "482";

// floodburst and floodinterval; a part that is no number, or too small, takes its default.
irc::FloodPace floodPace(const config::AppSettings& settings) {
  const auto number = [](const std::string& text, int least, int fallback) {
    const std::optional<int> value = platform::parseWholeNumber(text);
    return value && *value >= least ? *value : fallback;
  };
  constexpr irc::FloodPace kDefault = irc::FloodGuard::kDefaultPace;
  return {number(settings.floodburst, irc::FloodGuard::kMinBurst, kDefault.burst),
          number(settings.floodinterval, irc::FloodGuard::kMinIntervalMs, kDefault.intervalMs)};
}

// Seconds of a delay setting: its whole number, kDefaultDelaySeconds when it is none, and no
// more than a timer's interval can hold.
std::int32_t delaySeconds(std::string_view text) {
  const std::int32_t seconds =
      platform::parseWholeNumber(text).value_or(IrcSession::kDefaultDelaySeconds);
  return std::min(seconds, INT32_MAX / 1000);
}

std::string nickOf(const irc::TUser* user) {
  return user ? user->Nick() : std::string();
}

std::string addressOf(const irc::TUser* user) {
  return user ? user->Address() : std::string();
}

std::string nameOf(const irc::TChannel* channel) {
  return channel ? channel->Name() : std::string();
}

}  // namespace

IrcSession::IrcSession(irc::TIRCClient& client, platform::Clock& clock, IrcWindow& window,
                       config::SetupDialog& setup, const config::AppSettings& settings,
                       std::string& currentChannel)
    : CurrentChannel(currentChannel),
      client_(client),
      window_(window),
      setup_(setup),
      settings_(settings),
      JoinDelayTimer(clock.createTimer()),
      ReconnectDelayTimer(clock.createTimer()) {
  JoinDelayTimer->setTickHandler([this] { JoinDelayTimerTimer(); });
  ReconnectDelayTimer->setTickHandler([this] { ReconnectDelayTimerTimer(); });
}

void IrcSession::connectEvents() {
  client_.OnConnect = [this] { ircClientConnect(); };
  client_.OnConnectFailed = [this](const std::string& reason) { ircClientConnectFailed(reason); };
  client_.OnStateChange = [this] { ircClientStateChange(); };
  client_.OnDisconnect = [this] { ircClientDisconnect(); };
  client_.OnJoined = [this](irc::TChannel* channel) { ircClientJoined(channel); };
  client_.OnParted = [this](irc::TChannel* channel) { ircClientParted(channel); };
  client_.OnKicked = [this](irc::TUser* user, irc::TChannel* channel) {
    ircClientKicked(user, channel);
  };
  client_.OnInvite = [this](irc::TUser* user, const std::string& channel) {
    ircClientInvite(user, channel);
  };
  client_.OnJoin = [this](irc::TUser* user, irc::TChannel* channel) {
    ircClientJoin(user, channel);
  };
  client_.OnPart = [this](irc::TUser* user, irc::TChannel* channel) {
    ircClientPart(user, channel);
  };
  client_.OnQuit = [this](irc::TUser* user) { ircClientQuit(user); };
  client_.OnAction = [this](irc::TUser* user, irc::TChannel* channel, const std::string& content) {
    ircClientAction(user, channel, content);
  };
  client_.OnAway = [this](irc::TUser* user) { ircClientAway(user); };
  client_.OnError = [this](irc::TUser* user, const std::string& numeric, const std::string& error) {
    ircClientError(user, numeric, error);
  };
  client_.OnSystem = [this](irc::TUser* user, const std::string& command,
                            const std::string& content) {
    ircClientSystem(user, command, content);
  };
  client_.OnServerError = [this](const std::string& reason) { ircClientServerError(reason); };

  // A channel with a key (+k) lets in only who gives it.
  setup_.joinRequested = [this](const std::string& channel) {
    client_.Join(channel, settings_.channelkey);
  };
  setup_.partRequested = [this](const std::string& channel) { client_.Part(channel, kPartReason); };
  window_.quitTyped = [this] { userQuit(); };
}

IrcSession::~IrcSession() {
  client_.OnConnect = nullptr;
  client_.OnConnectFailed = nullptr;
  client_.OnStateChange = nullptr;
  client_.OnDisconnect = nullptr;
  client_.OnJoined = nullptr;
  client_.OnParted = nullptr;
  client_.OnKicked = nullptr;
  client_.OnInvite = nullptr;
  client_.OnJoin = nullptr;
  client_.OnPart = nullptr;
  client_.OnQuit = nullptr;
  client_.OnAction = nullptr;
  client_.OnAway = nullptr;
  client_.OnError = nullptr;
  client_.OnSystem = nullptr;
  client_.OnServerError = nullptr;
  setup_.joinRequested = nullptr;
  setup_.partRequested = nullptr;
  window_.quitTyped = nullptr;
}

// --- actions ---

void IrcSession::btnConnectClick() {
  // The user starts afresh: a later reconnect waits the configured delay again, and the
  // channel is joined even after a kick.
  reconnectWaitSeconds_ = 0;
  kickedOut_ = false;
  connect();
}

void IrcSession::connect() {
  // A reconnect still pending would abort the session started here.
  ReconnectDelayTimer->stop();
  // A session still running ends first, asking for no reconnect: the client takes the nick
  // only while none runs.
  if (client_.IsConnected()) {
    QuitByUser = true;
    client_.Disconnect(true);
  }
  QuitByUser = false;
  reached_ = false;
  show("*** Connecting to " + settings_.ircserver + " port " + settings_.ircserverport);
  client_.Server = settings_.ircserver;
  client_.Port = settings_.ircserverport;
  client_.SetNick(settings_.nick);
  client_.AltNick = settings_.altnick;
  client_.UseTls = settings_.ircssl;
  client_.VerifyPeer = settings_.ircsslverify;
  client_.SaslUser = settings_.ircsasluser;
  client_.SaslPassword = settings_.ircsaslpassword;
  client_.setFloodPace(floodPace(settings_));
  CurrentChannel.clear();
  client_.Connect();
  // Settings the client refuses end the attempt at once, handled as a disconnect.
  if (!client_.IsConnected()) return;
  // A link that ends a session quietly leaves its end to Connect, which may have asked for a
  // reconnect.
  ReconnectDelayTimer->stop();
  IrcControls controls = controls_;
  controls.btnConnect = false;
  controls.btnQuit = true;
  setControls(controls);
}

void IrcSession::btnQuitClick() {
  QuitByUser = true;
  ReconnectDelayTimer->stop();
  JoinDelayTimer->stop();
  // Before the welcome a QUIT could be lost, and the connect would finish all the same.
  if (client_.State() == irc::isRegistered) {
    client_.Quit(quitMessage());
  } else {
    client_.Disconnect(true);
  }
  setControls(IrcControls{});
}

void IrcSession::btnJoinClick() {
  if (const std::optional<std::string> why = setup_.btnJoinClick()) show("*** " + *why);
}

void IrcSession::btnPartClick() {
  if (const std::optional<std::string> why = setup_.btnPartClick()) show("*** " + *why);
}

void IrcSession::userQuit() {
  QuitByUser = true;
  ReconnectDelayTimer->stop();
  if (!client_.IsConnected()) setControls(IrcControls{});
}

// --- timers ---

void IrcSession::JoinDelayTimerTimer() {
  JoinDelayTimer->stop();
  autoJoin();
}

void IrcSession::autoJoin() {
  if (!controls_.btnJoin) return;
  if (kickedOut_) {
    show("*** Staying out of " + ownChannel() + " until invited");
    return;
  }
  btnJoinClick();
}

std::string IrcSession::ownChannel() const {
  const std::string& channel = settings_.channel;
  return channel.empty() || channel.front() == '#' ? channel : "#" + channel;
}

void IrcSession::ReconnectDelayTimerTimer() {
  ReconnectDelayTimer->stop();
  connect();
}

// The first reconnect waits the configured delay; each one after an attempt that failed
// waits twice the last, up to kMaxReconnectSeconds. Registration starts the series afresh.
void IrcSession::scheduleReconnect() {
  std::int32_t configured = delaySeconds(settings_.reconnectdelay);
  if (configured <= 0) configured = kDefaultDelaySeconds;
  std::int64_t wait = configured;
  if (reconnectWaitSeconds_ > 0) {
    const std::int64_t longest = std::max<std::int64_t>(configured, kMaxReconnectSeconds);
    wait = std::min(reconnectWaitSeconds_ * 2, longest);
  }
  reconnectWaitSeconds_ = wait;
  ReconnectDelayTimer->setInterval(static_cast<int>(wait * 1000));
  ReconnectDelayTimer->restart();
  show("*** Reconnecting in " + std::to_string(wait) + " seconds");
}

// --- the client's events ---

void IrcSession::ircClientConnect() {
  QuitByUser = false;
  reached_ = true;
  show("*** Connected");
  IrcControls controls = controls_;
  controls.btnJoin = true;
  controls.btnPart = true;
  setControls(controls);
  showCaption(connectedCaption(client_.Server));
  showStatus("IRC: " + client_.Server);
}

void IrcSession::ircClientConnectFailed(const std::string& reason) {
  if (QuitByUser) return;  // the user gave the attempt up
  show("*** Cannot connect to " + client_.Server + ":" + client_.Port + ": " + reason);
}

void IrcSession::ircClientStateChange() {
  if (client_.State() != irc::isRegistered) return;
  reconnectWaitSeconds_ = 0;
  if (!settings_.autojoin) return;
  const std::int32_t seconds = delaySeconds(settings_.autojoindelay);
  if (seconds <= 0) return autoJoin();
  JoinDelayTimer->setInterval(seconds * 1000);
  JoinDelayTimer->restart();
}

// Each guess is said only where the facts point to it: a TLS handshake that failed after the
// host was reached, or a plain session whose server never said a word.
std::string IrcSession::settingHint() const {
  switch (client_.LastLinkFault()) {
    case platform::LinkFault::certificateSelfSigned:
      return "The server's certificate is self-signed; set ircsslverify=false to accept it";
    case platform::LinkFault::tlsHandshake:
      return "The TLS handshake failed; is ircssl right? The port may serve IRC without TLS";
    case platform::LinkFault::certificateRejected:
    case platform::LinkFault::none: break;
  }
  if (reached_ && !client_.UseTls && !client_.ServerSpoke()) {
    return "The server said nothing before the session ended; is ircssl right? The port may "
           "want TLS";
  }
  return {};
}

void IrcSession::ircClientDisconnect() {
  if (!QuitByUser) {
    if (const std::string hint = settingHint(); !hint.empty()) show("*** " + hint);
  }
  show("*** Disconnected");
  JoinDelayTimer->stop();
  IrcControls controls;
  if (std::exchange(banned_, false)) {
    show("*** The server has banned us (465): no automatic reconnect");
  } else if (settings_.ircreconnect && !QuitByUser) {
    scheduleReconnect();
    controls.btnQuit = true;  // gives the reconnect up
  }
  setControls(controls);
  showCaption(disconnectedCaption());
  showStatus(kNotConnectedStatus);
  if (sessionEnded) sessionEnded();
}

void IrcSession::ircClientJoined(irc::TChannel* channel) {
  const std::string name = nameOf(channel);
  if (irc::sameIgnoringCase(name, ownChannel())) kickedOut_ = false;
  show("*** Joined channel " + name);
  topicRefusalShown_ = false;
  CurrentChannel = name;
  showCaption(joinedCaption(client_.Server, CurrentChannel));
  if (channelJoined) channelJoined();
}

void IrcSession::ircClientParted(irc::TChannel* channel) {
  show("*** Parted channel " + nameOf(channel));
  CurrentChannel.clear();
  showCaption(connectedCaption(client_.Server));
}

// No rejoin: whoever kicked us meant it, and a rejoin at once would only be kicked again. An
// invite from the channel says we are wanted back.
void IrcSession::ircClientKicked(irc::TUser* user, irc::TChannel* channel) {
  const std::string name = nameOf(channel);
  std::string line = "*** Kicked from " + name + " by " + nickOf(user) + " (" +
                     (user ? user->Message : std::string()) + ")";
  if (irc::sameIgnoringCase(name, ownChannel())) {
    kickedOut_ = true;
    line += "; staying out until invited (/invite " + client_.Nick() + " " + name + ")";
  }
  show(line);
  CurrentChannel.clear();
  showCaption(connectedCaption(client_.Server));
}

// Only members may invite (the server sees to it), so an invite to our channel comes from
// the channel itself.
void IrcSession::ircClientInvite(irc::TUser* user, const std::string& channel) {
  if (!kickedOut_ || !irc::sameIgnoringCase(channel, ownChannel())) {
    show("*** " + nickOf(user) + " invites us to " + channel);
    return;
  }
  show("*** Invited back to " + channel + " by " + nickOf(user) + "; joining");
  btnJoinClick();
}

void IrcSession::ircClientJoin(irc::TUser* user, irc::TChannel* channel) {
  show("[" + nameOf(channel) + "] *** " + nickOf(user) + " (" + addressOf(user) + ") has joined");
}

void IrcSession::ircClientPart(irc::TUser* user, irc::TChannel* channel) {
  show("[" + nameOf(channel) + "] *** " + nickOf(user) + " (" + addressOf(user) + ") has left");
}

void IrcSession::ircClientQuit(irc::TUser* user) {
  show("*** " + nickOf(user) + " (" + addressOf(user) + ") has quit (" +
       (user ? user->Message : std::string()) + ")");
}

void IrcSession::ircClientAction(irc::TUser* user, irc::TChannel* channel,
                                 const std::string& content) {
  const std::string action = "* " + nickOf(user) + " " + content;
  // A private action has no channel to name.
  show(channel ? "[" + channel->Name() + "] " + action : action);
}

void IrcSession::ircClientAway(irc::TUser* user) {
  show(nickOf(user) + " is away");
}

void IrcSession::ircClientError(irc::TUser* user, const std::string& numeric,
                                const std::string& error) {
  if (numeric == kBannedNumeric) banned_ = true;
  const std::string& channel = client_.Message().param(1);
  if (numeric == kNotOperatorNumeric && settings_.settopic && !CurrentChannel.empty() &&
      irc::sameIgnoringCase(channel, CurrentChannel)) {
    if (std::exchange(topicRefusalShown_, true)) return;
    show("*** Cannot set the topic of " + CurrentChannel +
         " (482): the bot needs channel operator rights, or set settopic=false");
    return;
  }
  show(user ? "*** " + user->Nick() + " " + numeric + " " + error : "*** " + numeric + " " + error);
}

void IrcSession::ircClientServerError(const std::string& reason) {
  show("*** The server closes the link: " + reason);
}

void IrcSession::ircClientSystem(irc::TUser* user, const std::string& /*command*/,
                                 const std::string& content) {
  show(user ? user->Nick() + ":- " + content : "*** " + content);
}

// --- the owner's view ---

void IrcSession::setControls(IrcControls controls) {
  controls_ = controls;
  if (controlsChanged) controlsChanged();
}

void IrcSession::showCaption(const std::string& caption) {
  if (captionChanged) captionChanged(caption);
}

void IrcSession::showStatus(const std::string& text) {
  if (statusShown) statusShown(text);
}

}  // namespace reporting
