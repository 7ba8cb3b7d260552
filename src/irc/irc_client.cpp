#include "irc/irc_client.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <utility>

#include "irc/ctcp.h"
#include "irc/irc_case.h"
#include "irc/outgoing.h"
#include "platform/host_name.h"
#include "platform/whole_number.h"

namespace irc {
namespace {

constexpr auto npos = std::string_view::npos;

std::string localTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 64> text{};
  return std::string(text.data(), std::strftime(text.data(), text.size(), "%x %X", &local));
}

bool isChannelName(std::string_view name) {
  return !name.empty() && (name.front() == '#' || name.front() == '@');
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group <<= 8;
      if (j < count) group |= static_cast<unsigned char>(bytes[i + j]);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += j <= count ? kDigits[(group >> (18 - 6 * j)) & 0x3f] : '=';
    }
  }
  return out;
}

// A PRIVMSG or NOTICE taken apart without the parser's length limit, for splitting.
struct OutgoingMessage {
  std::string_view command;
  std::string_view target;
  std::string_view text;
};

std::optional<OutgoingMessage> outgoingMessage(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == npos) return std::nullopt;
  OutgoingMessage message{line.substr(0, blank), {}, {}};
  if (!sameIgnoringCase(message.command, "PRIVMSG") &&
      !sameIgnoringCase(message.command, "NOTICE")) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(blank + 1);
  const std::size_t end = rest.find(' ');
  if (end == npos) return std::nullopt;
  message.target = rest.substr(0, end);
  message.text = rest.substr(end + 1);
  if (message.text.starts_with(':')) message.text.remove_prefix(1);
  return message;
}

// Informational replies shown as a command word and a text: the whole parameter text, or a
// format whose blanks are filled with the numbered parameters (1 is the reply's target).
struct SystemReply {
  int first;
  int last;
  const char* command;  // nullptr: the numeric itself
  const char* format;   // nullptr: the parameter text unchanged
  std::array<std::uint8_t, 5> params;
};

constexpr SystemReply kSystemReplies[] = {
    {1, 4, "WELCOME", nullptr, {}},
    {200, 206, "TRACE", nullptr, {}},
    {208, 208, "TRACE", nullptr, {}},
    {211, 216, "STATS", nullptr, {}},
    {218, 218, "STATS", nullptr, {}},
    {219, 219, "STATS", "%s :%s", {2, 3}},
    {221, 221, "UMODE", "%s", {2}},
    {241, 244, "STATS", nullptr, {}},
    {251, 255, "LUSER", "%s", {2}},
    {256, 259, "ADMIN", nullptr, {}},
    {261, 261, "TRACE", nullptr, {}},
    {302, 302, "USERHOST", "%s", {2}},
    {303, 303, "ISON", "%s", {2}},
    {311, 311, "WHOIS", "%s is %s@%s %s %s", {2, 3, 4, 5, 6}},
    {312, 312, "WHOIS", "%s is using %s :%s", {2, 3, 4}},
    {313, 313, "WHOIS", "%s %s", {2, 3}},
    {314, 314, "WHOWAS", "%s was %s@%s %s %s", {2, 3, 4, 5, 6}},
    {315, 315, "WHO", "%s :%s", {2, 3}},
    {317, 317, "WHOIS", "%s has been idle %s seconds, signed on at %s", {2, 3, 4}},
    {318, 318, "WHOIS", "%s :%s", {2, 3}},
    {319, 319, "WHOIS", "%s is on %s", {2, 3}},
    {321, 321, "LIST", "Start of LIST", {}},
    {322, 322, "LIST", "%s %s %s", {2, 3, 4}},
    {323, 323, "LIST", "%s", {2}},
    {329, 329, nullptr, nullptr, {}},
    {342, 342, "SUMMON", "%s has been summoned", {2}},
    {351, 351, "VERSION", "%s %s :%s", {2, 3, 4}},
    {352, 352, "WHO", "%s", {2}},
    {353, 353, "NAMES", "%s :%s", {3, 4}},
    {364, 364, "LINKS", "%s %s :%s", {2, 3, 4}},
    {365, 365, "LINKS", "%s :%s", {2, 3}},
    {366, 366, "NAMES", "%s :%s", {2, 3}},
    {367, 367, "BANS", "%s %s", {2, 3}},
    {368, 368, "BANS", "%s :%s", {2, 3}},
    {369, 369, "WHOWAS", "%s :%s", {2, 3}},
    {371, 371, "INFO", "%s", {2}},
    {372, 372, "MOTD", "%s", {2}},
    {374, 374, "INFO", "%s", {2}},
    {375, 376, "MOTD", "%s", {2}},
    {381, 381, "OPER", "%s", {2}},
    {382, 382, "REHASH", "%s :%s", {2, 3}},
    {391, 391, "TIME", "%s :%s", {2, 3}},
    {392, 395, "USERS", "%s", {2}},
};

const SystemReply* systemReply(int number) {
  for (const SystemReply& reply : kSystemReplies) {
    if (number < reply.first) return nullptr;  // the rows are in order
    if (number <= reply.last) return &reply;
  }
  return nullptr;
}

// SASL replies: logged in, logged out, nick locked, success, failure, too long, aborted,
// already logged in, the mechanisms offered.
constexpr int kSaslFirst = 900;
constexpr int kSaslLast = 908;
constexpr int kSaslSuccess = 903;
// The protocol's limit for one AUTHENTICATE payload line.
constexpr std::size_t kSaslChunk = 400;

}  // namespace

// A reference to a user record for the length of a handler. A handler that reconnects clears
// the directory; the reference went with it.
class TIRCClient::Hold {
 public:
  Hold(TIRCClient& client, TUser& user)
      : client_(client), user_(user), directory_(client.directory_) {}
  ~Hold() {
    if (client_.directory_ == directory_) client_.users_.Release(user_);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  TUser& user() const { return user_; }

 private:
  TIRCClient& client_;
  TUser& user_;
  std::uint64_t directory_;
};

TIRCClient::TIRCClient(platform::Link& link, platform::Clock& clock)
    : LocalHostName(platform::localHostName),
      LocalTimeText(localTimeText),
      link_(link),
      clock_(clock),
      guard_(clock, [this](const std::string& line) { write(line, line); }) {
  guard_.dropped = [this](const std::string& text) { raiseError(nullptr, {}, text); };
  link_.connected = [this] { linkConnected(); };
  link_.dataReceived = [this](std::string_view bytes) { linkReceived(bytes); };
  link_.closed = [this](const std::string& errorText) { linkClosed(errorText); };
}

TIRCClient::~TIRCClient() {
  if (IsConnected()) Disconnect(true);
  link_.connected = nullptr;
  link_.dataReceived = nullptr;
  link_.closed = nullptr;
}

// --- properties ---

void TIRCClient::SetNick(std::string_view nick) {
  if (IsConnected()) {
    SendLine("NICK " + std::string(nick));
  } else {
    nick_ = nick;
  }
}

void TIRCClient::SetUserMode(TUserModes modes) {
  if (!IsConnected()) userMode_ = modes;
}

// --- operations ---

void TIRCClient::Connect() {
  if (IsConnected()) {
    Disconnect(true);
    if (IsConnected()) endSession();  // a link that ends quietly on abort
  }
  channels_.Clear();
  ownUser_ = nullptr;
  users_.Clear();
  ++directory_;
  ownUser_ = &users_.Add(nick_, {});
  CurrentNick_ = nick_;
  setState(isConnecting);

  std::string failure;
  const std::optional<int> port = platform::parseWholeNumber(Port);
  std::optional<int> socksPort;
  if (!SocksServer.empty()) socksPort = platform::parseWholeNumber(SocksPort);
  if (Server.empty()) {
    failure = "no server given";
  } else if (!port || *port < 1 || *port > 65535) {
    failure = "the port '" + Port + "' is not a number from 1 to 65535";
  } else if (!SocksServer.empty() && (!socksPort || *socksPort < 1 || *socksPort > 65535)) {
    failure = "the proxy port '" + SocksPort + "' is not a number from 1 to 65535";
  }
  if (!failure.empty()) {
    const std::uint64_t session = session_;
    if (OnConnectFailed) OnConnectFailed(failure);
    if (session == session_) endSession();
    return;
  }
  link_.configure({.tls = UseTls,
                   .verifyPeer = VerifyPeer,
                   .socksHost = SocksServer,
                   .socksPort = static_cast<std::uint16_t>(socksPort.value_or(0))});
  link_.open(Server, static_cast<std::uint16_t>(*port));
}

void TIRCClient::Disconnect(bool force) {
  if (state_ == isRegistered && !force) {
    link_.close();
  } else {
    link_.abort();
  }
}

void TIRCClient::SendLine(std::string_view line) {
  if (!IsConnected()) {
    raiseError(nullptr, {}, "Not connected to server.");
    return;
  }
  std::string cut = cutAtLineBreak(line);
  const std::size_t prefixLength = ownPrefixLength();
  if (cut.size() + prefixLength + 2 > kMaxLineLength) {
    if (const std::optional<OutgoingMessage> message = outgoingMessage(cut)) {
      for (std::string& piece :
           messageLines(message->command, message->target, message->text, prefixLength)) {
        guard_.send(std::move(piece));
      }
      return;
    }
  }
  guard_.send(std::move(cut));
}

void TIRCClient::Say(std::string_view target, std::string_view text) {
  sendMessage("PRIVMSG", target, text);
}

void TIRCClient::Notice(std::string_view target, std::string_view text) {
  sendMessage("NOTICE", target, text);
}

void TIRCClient::CTCPReply(std::string_view nick, std::string_view command, std::string_view text) {
  Notice(nick, formatCtcp(command, text));
}

void TIRCClient::Join(std::string_view channel, std::string_view key) {
  std::string line = "JOIN " + std::string(channel);
  if (!key.empty()) (line += ' ') += key;
  SendLine(line);
}

void TIRCClient::Part(std::string_view channel, std::string_view reason) {
  std::string line = "PART " + std::string(channel);
  if (!reason.empty()) (line += " :") += reason;
  SendLine(line);
}

void TIRCClient::Quit(std::string_view reason) {
  SendLine("QUIT :" + std::string(reason));
}

void TIRCClient::Mode(std::string_view target, std::string_view modes, std::string_view args) {
  std::string line = "MODE " + std::string(target) + ' ' + std::string(modes);
  if (!args.empty()) (line += ' ') += args;
  SendLine(line);
}

void TIRCClient::ChangeTopic(std::string_view channel, std::string_view text) {
  SendLine("TOPIC " + std::string(channel) + " :" + std::string(text));
}

// --- sending ---

void TIRCClient::sendMessage(std::string_view command, std::string_view target,
                             std::string_view text) {
  std::string line;
  line.reserve(command.size() + target.size() + text.size() + 3);
  line += command;
  line += ' ';
  line += target;
  line += " :";
  line += text;
  SendLine(line);
}

// What the server puts in front of our lines when it relays them: ":nick!user@host ". Until
// the server has shown us our address, the longest it could be.
std::size_t TIRCClient::ownPrefixLength() const {
  constexpr std::size_t kLongestHost = 63;
  const TUser* own = users_.Find(CurrentNick_);
  const std::size_t address = own && !own->Address().empty()
                                  ? own->Address().size()
                                  : 1 + Username.size() + 1 + kLongestHost;  // ~user@host
  return 1 + CurrentNick_.size() + 1 + address + 1;
}

void TIRCClient::sendRegistrationLine(const std::string& line, const std::string& shown) {
  // Registration is the first thing on the wire: nothing waits before it.
  write(cutAtLineBreak(line), shown);
}

void TIRCClient::write(const std::string& line, const std::string& shown) {
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes += line;
  bytes += "\r\n";
  link_.send(bytes);
  if (line.starts_with("QUIT")) quitSent_ = true;
  if (OnSend) OnSend(shown);
}

// --- the link ---

void TIRCClient::linkConnected() {
  if (state_ != isConnecting) return;
  const std::uint64_t session = session_;
  setState(isConnected);
  if (OnConnect) OnConnect();
  if (session != session_) return;

  if (!Password.empty()) sendRegistrationLine("PASS " + Password, "PASS ****");
  if (!SaslUser.empty() && !SaslPassword.empty()) {
    sasl_ = Sasl::requested;
    sendRegistrationLine("CAP REQ :sasl");
  }
  sendRegistrationLine("NICK " + CurrentNick_);
  std::string host = LocalHostName ? LocalHostName() : std::string();
  if (host.empty()) host = "localhost";
  sendRegistrationLine("USER " + Username + ' ' + host + ' ' + Server + " :" + RealName);
}

void TIRCClient::linkReceived(std::string_view bytes) {
  const std::uint64_t session = session_;
  while (!bytes.empty() && session == session_) {
    const std::size_t lf = bytes.find('\n');
    if (lf == npos) {
      keepPending(bytes);
      return;
    }
    const std::string_view piece = bytes.substr(0, lf);
    bytes.remove_prefix(lf + 1);
    if (discarding_) {
      discarding_ = false;
      continue;
    }
    if (ReceiveBuffer_.empty()) {
      takeLine(piece);
      continue;
    }
    if (tooLong(ReceiveBuffer_.size() + piece.size())) {
      ReceiveBuffer_.clear();
      continue;
    }
    std::string line = std::move(ReceiveBuffer_);
    ReceiveBuffer_.clear();
    line += piece;
    takeLine(line);
  }
}

void TIRCClient::keepPending(std::string_view bytes) {
  if (discarding_) return;
  if (tooLong(ReceiveBuffer_.size() + bytes.size())) {
    ReceiveBuffer_.clear();
    discarding_ = true;
    return;
  }
  ReceiveBuffer_ += bytes;
}

bool TIRCClient::tooLong(std::size_t length) {
  if (length <= kMaxPendingText) return false;
  raiseError(nullptr, {},
             "The server sent more than 64 KiB without a line end; that text was discarded");
  return true;
}

void TIRCClient::linkClosed(const std::string& errorText) {
  if (state_ == isDisconnected) return;
  const std::uint64_t session = session_;
  if (state_ == isConnecting) {
    if (OnConnectFailed) OnConnectFailed(errorText.empty() ? "connection closed" : errorText);
  } else if (!errorText.empty() && !quitSent_) {  // after our QUIT the server closes; no fault
    raiseError(nullptr, {}, errorText);
  }
  if (session == session_) endSession();
}

void TIRCClient::endSession() {
  ++session_;
  guard_.clear();
  ReceiveBuffer_.clear();
  discarding_ = false;
  sasl_ = Sasl::off;
  quitSent_ = false;
  ctcpAnswered_.clear();
  TUser* own = std::exchange(ownUser_, nullptr);
  const std::uint64_t directory = directory_;
  setState(isDisconnected);
  if (OnDisconnect) OnDisconnect();
  if (own && directory == directory_) users_.Release(*own);
}

void TIRCClient::setState(TIRCState state) {
  if (state == state_) return;
  state_ = state;
  if (OnStateChange) OnStateChange();
}

void TIRCClient::raiseError(TUser* user, const std::string& numeric, const std::string& error) {
  if (OnError) OnError(user, numeric, error);
}

// --- parsing ---

void TIRCClient::takeLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty()) return;
  const std::uint64_t session = session_;
  if (OnReceive) OnReceive(std::string(line));
  if (session != session_) return;
  std::optional<IrcLine> parsed = parseIrcLine(line);
  if (!parsed) return;
  message_ = std::move(*parsed);
  prefixAddress_ = message_.address();
  const Hold sender(*this, users_.Add(message_.nick, prefixAddress_));
  dispatch(sender.user());
}

void TIRCClient::dispatch(TUser& sender) {
  if (OnRaw) {
    bool suppress = false;
    OnRaw(&sender, message_.command, message_.paramText, suppress);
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
    SendLine("PONG :" + p(1));
    if (OnPingPong) OnPingPong();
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
  if (command == "CAP" && sasl_ != Sasl::off) return onCap(sender);
  if (command == "AUTHENTICATE" && sasl_ != Sasl::off) return onAuthenticate();
  if (OnUnknownCommand) OnUnknownCommand(&sender, command, message_.paramText);
}

void TIRCClient::dispatchNumeric(TUser& sender, int number) {
  switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
      Server = prefixAddress_;
      sasl_ = Sasl::finished;  // a server without SASL registers us all the same
      setState(isRegistered);
      break;
    case 375: setState(isRegistered); break;
    case 301: {
      const Hold away(*this, users_.Add(p(2), {}));
      away.user().Message = p(3);
      if (OnAway) OnAway(&away.user());
      return;
    }
    case 305:
      away_ = false;
      if (OnUnAway) OnUnAway();
      return;
    case 306:
      away_ = true;
      if (OnNowAway) OnNowAway();
      return;
    case 324: channelModeWalk(2); return;
    case 331:
      if (TChannel* channel = channels_.Find(p(2))) {
        channel->SetTopicText({});
        if (OnNoTopic && channels_.Find(p(2)) == channel) OnNoTopic(channel);
      }
      return;
    case 332:
      if (TChannel* channel = channels_.Find(p(2))) {
        channel->SetTopicText(p(3));
        if (OnTopic && channels_.Find(p(2)) == channel) OnTopic(&sender, channel);
      }
      return;
    case 341:
      if (OnInviting) OnInviting(p(3), p(2));
      return;
    default: break;
  }
  if (number >= 401 && number <= 502) {
    const std::uint64_t session = session_;
    raiseError(&sender, message_.command, message_.paramText);
    if (number == 433 && state_ == isConnected && session == session_) nickRefused();
    return;
  }
  if (number >= kSaslFirst && number <= kSaslLast) return onSaslReply(sender, number);

  const SystemReply* reply = systemReply(number);
  if (!reply) {
    if (OnUnknownCommand) OnUnknownCommand(&sender, message_.command, message_.paramText);
    return;
  }
  const std::uint64_t directory = directory_;
  if (OnSystem) {
    std::string content;
    if (!reply->format) {
      content = message_.paramText;
    } else {
      std::size_t next = 0;
      for (const char* c = reply->format; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 's') {
          content += p(reply->params[next++]);
          ++c;
        } else {
          content += *c;
        }
      }
    }
    OnSystem(&sender, reply->command ? reply->command : message_.command, content);
  }
  if (number == 353 && directory == directory_) namesWalk();
}

// --- commands ---

void TIRCClient::onPrivmsg(TUser& sender) {
  if (p(2).starts_with(kCtcpDelimiter)) return ctcpQuery(sender);
  if (OnMessage) OnMessage(&sender, channels_.Find(p(1)), p(2));
}

void TIRCClient::onNotice(TUser& sender) {
  if (p(2).starts_with(kCtcpDelimiter)) return ctcpAnswer(sender);
  if (OnNotice) OnNotice(&sender, channels_.Find(p(1)), p(2));
}

void TIRCClient::onJoin(TUser& sender) {
  if (message_.nick != CurrentNick_) {
    TChannel* channel = channels_.Find(p(1));
    if (!channel) return;
    channel->MemberJoined(&sender);
    if (OnJoin && channels_.Find(p(1)) == channel) OnJoin(&sender, channel);
    return;
  }
  const std::string name = p(1);
  TChannel& channel = channels_.Add(name);
  channel.Joined = true;
  Mode(name, {}, {});  // asks for the channel's modes
  if (OnJoined && channels_.Find(name) == &channel) OnJoined(&channel);
}

void TIRCClient::onPart(TUser& sender) {
  sender.Message = p(2);
  const std::string name = p(1);
  TChannel* channel = channels_.Find(name);
  if (!channel) return;
  if (message_.nick != CurrentNick_) {
    channel->MemberParted(&sender);
    if (OnPart && channels_.Find(name) == channel) OnPart(&sender, channel);
    return;
  }
  channel->Joined = false;
  channel->LeaveReason = lrParted;
  if (OnParted) OnParted(channel);
  channels_.Remove(name);
}

void TIRCClient::onKick(TUser& sender) {
  sender.Message = p(3);
  const std::string name = p(1);
  TChannel* channel = channels_.Find(name);
  if (!channel) return;
  if (p(2) != CurrentNick_) {
    const Hold victim(*this, users_.Add(p(2), {}));
    victim.user().Message = p(3);
    const std::uint64_t directory = directory_;
    if (OnKick) OnKick(&sender, &victim.user(), channel);
    if (directory != directory_) return;
    if (TChannel* still = channels_.Find(name)) still->MemberKicked(&victim.user());
    return;
  }
  channel->Joined = false;
  channel->LeaveReason = lrKicked;
  if (OnKicked) OnKicked(&sender, channel);
  channels_.Remove(name);
}

void TIRCClient::onMode(TUser& sender) {
  (void)sender;
  if (isChannelName(p(1))) {
    TChannel* channel = channels_.Find(p(1));
    if (!channel) return;
    const std::uint64_t directory = directory_;
    if (OnChannelMode) OnChannelMode(users_.Find(message_.nick), channel, p(2));
    if (directory != directory_) return;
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

void TIRCClient::onNick(TUser& sender) {
  const std::string newNick = p(1);
  const std::uint64_t directory = directory_;
  if (message_.nick == CurrentNick_) {
    CurrentNick_ = newNick;
    if (OnNickChanged) OnNickChanged();
  } else if (OnNickChange) {
    OnNickChange(&sender, newNick);
  }
  if (directory != directory_) return;
  channels_.RenameMember(&sender, newNick);
  users_.Rename(sender, newNick);
}

void TIRCClient::onQuit(TUser& sender) {
  sender.Message = p(1);
  const std::uint64_t directory = directory_;
  if (OnQuit) OnQuit(&sender);
  if (directory == directory_) channels_.MemberQuit(&sender);
}

// The nick fallback during registration: Nick, then AltNick; when the two are the same, AltNick
// with a digit 1 to 9 appended. After that the owner may offer one more, or the session ends.
void TIRCClient::nickRefused() {
  std::string next = CurrentNick_;
  if (nick_ != AltNick) {
    if (CurrentNick_ == nick_) {
      next = AltNick;
    } else if (CurrentNick_ == AltNick) {
      if (OnNicksInUse) {
        OnNicksInUse(next);
      } else {
        next.clear();
      }
    }
  } else {
    const std::string_view current = CurrentNick_;
    const bool isAlt = current == AltNick;
    const bool isNumbered = current.size() == AltNick.size() + 1 && current.starts_with(AltNick) &&
                            current.back() >= '1' && current.back() <= '9';
    if (isAlt) {
      next = AltNick + '1';
    } else if (isNumbered && current.back() < '9') {
      next = AltNick + static_cast<char>(current.back() + 1);
    } else if (isNumbered) {
      if (OnNicksInUse) {
        OnNicksInUse(next);
      } else {
        next.clear();
      }
    }
  }
  CurrentNick_ = next;
  if (!CurrentNick_.empty()) {
    sendRegistrationLine("NICK " + CurrentNick_);
  } else {
    Disconnect(true);
  }
}

// --- SASL ---

void TIRCClient::onCap(TUser& sender) {
  system(sender, "CAP", message_.paramText);
  if (sasl_ != Sasl::requested) return;
  const std::string& subcommand = p(2);
  if (subcommand == "ACK") {
    sasl_ = Sasl::authenticating;
    sendRegistrationLine("AUTHENTICATE PLAIN");
  } else if (subcommand == "NAK") {
    raiseError(nullptr, {}, "The server offers no SASL: not logged in as " + SaslUser);
    finishSasl();
  }
}

void TIRCClient::onAuthenticate() {
  if (sasl_ != Sasl::authenticating || p(1) != "+") return;
  std::string credentials;
  credentials.reserve(SaslUser.size() * 2 + SaslPassword.size() + 2);
  credentials += SaslUser;
  credentials += '\0';
  credentials += SaslUser;
  credentials += '\0';
  credentials += SaslPassword;
  const std::string payload = base64(credentials);
  for (std::size_t at = 0; at < payload.size(); at += kSaslChunk) {
    sendRegistrationLine("AUTHENTICATE " + payload.substr(at, kSaslChunk), "AUTHENTICATE ****");
  }
  // A payload that fills its last line is ended by an empty one.
  if (payload.size() % kSaslChunk == 0) sendRegistrationLine("AUTHENTICATE +");
}

void TIRCClient::onSaslReply(TUser& sender, int number) {
  const std::string& text = message_.params.empty() ? message_.paramText : message_.params.back();
  const bool failed = number != 900 && number != 901 && number != kSaslSuccess && number != 908;
  if (failed) {
    raiseError(&sender, message_.command, message_.paramText);
  } else {
    system(sender, "SASL", text);
  }
  if (number == 900 || number == 901 || number == 908) return;
  finishSasl();
}

void TIRCClient::finishSasl() {
  if (sasl_ != Sasl::requested && sasl_ != Sasl::authenticating) return;
  sasl_ = Sasl::finished;
  sendRegistrationLine("CAP END");
}

// --- replies ---

void TIRCClient::system(TUser& sender, const char* command, const std::string& content) {
  if (OnSystem) OnSystem(&sender, command, content);
}

bool TIRCClient::channelModeWalk(std::size_t channelParam) {
  const std::string name = p(channelParam);
  TChannel* channel = channels_.Find(name);
  if (!channel) return false;
  const std::uint64_t directory = directory_;
  // Every event may reconnect; then the channel is gone and the walk ends.
  auto gone = [&] {
    if (directory != directory_) return true;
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
        channel->SetLimit(adding ? platform::parseWholeNumber(nextArgument()).value_or(0) : 0);
        flag(cmLimit);
        if (gone()) return false;
        break;
      case 'o':
      case 'v': {
        TUser* target = users_.Find(nextArgument());
        const bool op = letter == 'o';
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
    if (blank == npos) break;
    names.remove_prefix(blank + 1);
  }
  channel->NamesEnded();
}

// --- CTCP ---

void TIRCClient::ctcpQuery(TUser& sender) {
  const std::optional<CtcpText> ctcp = parseCtcp(p(2));
  if (!ctcp) return;
  TChannel* channel = channels_.Find(p(1));
  const std::string& command = ctcp->command;
  if (command == "ACTION") {
    if (OnAction) OnAction(&sender, channel, ctcp->args);
    return;
  }
  if (command == "DCC") return;
  bool suppress = false;
  const std::uint64_t session = session_;
  if (OnCTCPQuery) OnCTCPQuery(&sender, channel, command, ctcp->args, suppress);
  if (suppress || session != session_) return;

  std::optional<std::string> answer;
  if (command == "PING") {
    answer = ctcp->args;
  } else if (command == "FINGER") {
    answer = Replies.Finger;
  } else if (command == "USERINFO") {
    answer = Replies.UserInfo;
  } else if (command == "VERSION") {
    answer = Replies.Version;
  } else if (command == "CLIENTINFO") {
    answer = Replies.ClientInfo;
  } else if (command == "TIME") {
    answer = "Local time is " + (LocalTimeText ? LocalTimeText() : std::string());
  }
  if (answer && mayAnswerCtcp(message_.nick)) CTCPReply(message_.nick, command, *answer);
}

void TIRCClient::ctcpAnswer(TUser& sender) {
  const std::optional<CtcpText> ctcp = parseCtcp(p(2));
  if (!ctcp || ctcp->command == "DCC") return;
  if (OnCTCPReply) OnCTCPReply(&sender, channels_.Find(p(1)), ctcp->command, ctcp->args);
}

// Answers cost us lines of the flood guard; a sender who asks again and again gets one answer
// per interval. Nicks differing in letter case are one sender.
bool TIRCClient::mayAnswerCtcp(std::string_view nick) {
  std::string sender(nick);
  for (char& c : sender) c = static_cast<char>(foldCase(c));
  const std::int64_t now = clock_.nowMs();
  if (ctcpAnswered_.full(sender, now)) return false;
  ctcpAnswered_.add(sender, now);
  return true;
}

}  // namespace irc
