// TIRCClient's connection: the link opened, fed and closed, the lines sent through the flood
// guard, and the operations its owner calls.
#include "irc/irc_client.h"

#include <array>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "irc/ctcp.h"
#include "irc/irc_case.h"
#include "irc/irc_client_internal.h"
#include "irc/outgoing.h"
#include "platform/host_name.h"
#include "platform/whole_number.h"

namespace irc {
namespace {

// The date and time in the current C locale's form; strftime returns 0 when they don't fit the
// buffer, which makes the text empty.
std::string localTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 64> text{};
  return std::string(text.data(), std::strftime(text.data(), text.size(), "%x %X", &local));
}

// A PRIVMSG or NOTICE taken apart without the parser's length limit, for splitting.
struct OutgoingMessage {
  // The three views point into the line that was parsed, so they last no longer than that string
  // stays in place and unchanged.
  std::string_view command;
  std::string_view target;
  std::string_view text;
};

// Gives nothing for other commands, or when no blank follows the target. "PRIVMSG #a :hi all"
// yields PRIVMSG, #a and "hi all"; without the colon the text is the same, as the whole rest
// counts.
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
  // One colon is framing and any further one is text: "::)" becomes ":)".
  if (message.text.starts_with(':')) message.text.remove_prefix(1);
  return message;
}

}  // namespace

// The guard passes the same string as the line and as the shown text, which lets write() show what
// was really sent. The timers are only set up here; startTimeouts runs them as the state changes.
TIRCClient::TIRCClient(platform::Link& link, platform::Clock& clock)
    : LocalHostName(platform::localHostName),
      LocalTimeText(localTimeText),
      link_(link),
      clock_(clock),
      guard_(clock, [this](const std::string& line) { write(line, line); }),
      welcomeTimer_(clock.createTimer()),
      silenceTimer_(clock.createTimer()),
      pingAnswerTimer_(clock.createTimer()) {
  guard_.dropped = [this](const std::string& text) { raiseError(nullptr, {}, text); };
  guard_.skipped = [this](const std::string& text) { raiseError(nullptr, {}, text); };
  // Asked anew for each joined line, since the nick and address may change. A prefix of 80 bytes
  // leaves 512 - 2 - 80 = 430; a result of 0 stops the guard from joining at all.
  guard_.lineRoom = [this] {
    const std::size_t prefix = ownPrefixLength();
    return prefix + 2 < kMaxLineLength ? kMaxLineLength - 2 - prefix : 0;
  };
  welcomeTimer_->setInterval(kWelcomeTimeoutMs);
  welcomeTimer_->setTickHandler([this] { closeForTimeout(kWelcomeTimeoutText); });
  silenceTimer_->setInterval(kSilenceMs);
  silenceTimer_->setTickHandler([this] { silenceElapsed(); });
  pingAnswerTimer_->setInterval(kPingAnswerMs);
  pingAnswerTimer_->setTickHandler([this] { closeForTimeout(kSilenceTimeoutText); });
}

void TIRCClient::connectLink() {
  link_.connected = [this] { linkConnected(); };
  link_.dataReceived = [this](std::string_view bytes) { linkReceived(bytes); };
  link_.closed = [this](const std::string& errorText) { linkClosed(errorText); };
  link_.drained = [this] { linkDrained(); };
}

// The abort comes while the handlers are still attached, so the link can report its end. They are
// then cleared because they capture this and the link may outlive the client.
TIRCClient::~TIRCClient() {
  if (IsConnected()) Disconnect(true);
  link_.connected = nullptr;
  link_.dataReceived = nullptr;
  link_.closed = nullptr;
  link_.drained = nullptr;
}

// --- properties ---

void TIRCClient::SetNick(std::string_view nick) {
  // During a session this is just a request: nick_ stays as it is here, and the server decides.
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
  // An old session is ended completely before anything is reset, so its handlers still find its
  // users and channels.
  if (IsConnected()) {
    Disconnect(true);
    if (IsConnected()) endSession();  // a link that ends quietly on abort
  }
  channels_.Clear();
  ownUser_ = nullptr;
  users_.Clear();
  // Tells an endSession still on the stack that its own-user pointer belongs to the directory just
  // emptied and must not be released.
  ++directory_;
  ownUser_ = &users_.Add(nick_, {});
  CurrentNick_ = nick_;
  // The state changes before the settings are checked, so a bad port passes through connecting and
  // endSession like any other failed attempt.
  setState(isConnecting);

  std::string failure;
  const std::optional<std::uint16_t> port = platform::parsePort(Port);
  std::optional<std::uint16_t> socksPort;
  // Parsed only when a proxy is named: a bad proxy port without a proxy is no failure.
  if (!SocksServer.empty()) socksPort = platform::parsePort(SocksPort);
  if (Server.empty()) {
    failure = "no server given";
  } else if (!port) {
    failure = "the port '" + Port + "' is not a number from 1 to 65535";
  } else if (!SocksServer.empty() && !socksPort) {
    failure = "the proxy port '" + SocksPort + "' is not a number from 1 to 65535";
  }
  if (!failure.empty()) {
    // The handler may call Connect again, which ends this session and raises session_. The
    // comparison then keeps this older call from ending the new session.
    const std::uint64_t session = session_;
    if (OnConnectFailed) OnConnectFailed(failure);
    if (session == session_) endSession();
    return;
  }
  link_.configure({.tls = UseTls,
                   .verifyPeer = VerifyPeer,
                   .socksHost = SocksServer,
                   .socksPort = socksPort.value_or(0)});
  link_.open(Server, *port);
}

void TIRCClient::Disconnect(bool force) {
  // A graceful close is for a registered session; a connection still being set up is aborted even
  // without force.
  if (state_ == isRegistered && !force) {
    link_.close();
  } else {
    link_.abort();
  }
}

void TIRCClient::SendLine(std::string_view line) {
  sendPaced(line, std::nullopt);
}

void TIRCClient::Announce(std::string_view channel, std::string_view text, Announcement kind) {
  sendMessage("PRIVMSG", channel, text, kind);
}

// The common path of the paced lines: the text is cut at its first line break, a PRIVMSG or NOTICE
// too long to be relayed whole is split, and the results go to the guard as announcements or plain
// lines.
void TIRCClient::sendPaced(std::string_view line, std::optional<Announcement> announcement) {
  if (!IsConnected()) {
    raiseError(nullptr, {}, "Not connected to server.");
    return;
  }
  std::string cut = cutAtLineBreak(line);
  std::optional<OutgoingMessage> message = outgoingMessage(cut);
  // A line broken inside its head is no announcement any more.
  if (!message) announcement.reset();
  // "PRIVMSG #chan :", the same for every piece.
  const std::size_t headLength = message ? std::size_t(message->text.data() - cut.data()) : 0;
  // An announcement gets here only with a parsed message, so headLength is then the real length of
  // its head. The guard compares that head to decide which announcements may be joined.
  const auto queue = [&](std::string piece, std::optional<Announcement> kind) {
    if (!kind) return guard_.send(std::move(piece));
    guard_.announce(std::move(piece), headLength, *kind);
  };
  const std::size_t prefixLength = ownPrefixLength();
  // The prefix and CR LF count too: with a prefix of 80 bytes, a line of 430 makes exactly 512 and
  // goes whole, while one of 431 is split.
  if (message && cut.size() + prefixLength + 2 > kMaxLineLength) {
    std::vector<std::string> pieces =
        messageLines(message->command, message->target, message->text, prefixLength);
    // No pieces for a text that isn't empty means the text would be lost, so it is reported. An
    // empty text loses nothing.
    if (pieces.empty() && !message->text.empty()) {
      raiseError(nullptr, {},
                 "A message to " + std::string(message->target) +
                     " was not sent: the target's name leaves no room for text in an IRC line");
    }
    // Each piece fills a line: none takes others into it.
    if (announcement) announcement->joinable = false;
    for (std::string& piece : pieces) queue(std::move(piece), announcement);
    return;
  }
  // Moving cut invalidates the views in message; headLength was computed earlier for that reason.
  queue(std::move(cut), announcement);
}

void TIRCClient::Say(std::string_view target, std::string_view text) {
  sendMessage("PRIVMSG", target, text);
}

void TIRCClient::Notice(std::string_view target, std::string_view text) {
  sendMessage("NOTICE", target, text);
}

// The answer travels as a NOTICE, so it is split and paced like other messages.
void TIRCClient::CTCPReply(std::string_view nick, std::string_view command, std::string_view text) {
  Notice(nick, formatCtcp(command, text));
}

void TIRCClient::Join(std::string_view channel, std::string_view key) {
  std::string line = "JOIN " + std::string(channel);
  if (!key.empty()) (line += ' ') += key;
  SendLine(line);
}

void TIRCClient::Part(std::string_view channel, std::string_view reason) {
  const std::string head = "PART " + std::string(channel);
  // sendPaced splits only PRIVMSG and NOTICE, so a long reason has to be fitted to one line here.
  SendLine(reason.empty() ? head : fitLine(head + " :", cutAtLineBreak(reason)));
}

void TIRCClient::Quit(std::string_view reason) {
  // The guard writes QUIT ahead of its queues, and write() then notes it for linkClosed.
  SendLine(fitLine("QUIT :", cutAtLineBreak(reason)));
}

// Without modes it asks for the target's modes.
void TIRCClient::Mode(std::string_view target, std::string_view modes, std::string_view args) {
  std::string line = "MODE " + std::string(target);
  if (!modes.empty()) (line += ' ') += modes;
  if (!args.empty()) (line += ' ') += args;
  SendLine(line);
}

void TIRCClient::ChangeTopic(std::string_view channel, std::string_view text) {
  SendLine(fitLine("TOPIC " + std::string(channel) + " :", cutAtLineBreak(text)));
}

// --- sending ---

void TIRCClient::sendMessage(std::string_view command, std::string_view target,
                             std::string_view text, std::optional<Announcement> announcement) {
  std::string line;
  // The 3 extra bytes are the blank after the command and the " :" before the text. That colon is
  // the one outgoingMessage takes off, so a text's own leading colon survives.
  line.reserve(command.size() + target.size() + text.size() + 3);
  line.append(command).append(" ").append(target).append(" :").append(text);
  sendPaced(line, announcement);
}

// What the server puts in front of our lines when it relays them: ":nick!user@host ". Until
// the server has shown us our address, the longest it could be.
std::size_t TIRCClient::ownPrefixLength() const {
  // Too high a guess merely splits sooner, while too low a one would let the server cut text. Nick
  // "anna" with a username of 3 bytes gives 1 + 4 + 1 + (1 + 3 + 1 + 63) + 1 = 75.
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

// The last guard of the protocol's rules: whatever made the line, none longer goes out, and
// none that a CR, LF or NUL would end early.
void TIRCClient::write(const std::string& whole, const std::string& shown) {
  const std::string line = cutAtLineBreak(whole);
  const bool tooLong = line.size() + 2 > kMaxLineLength;
  std::string bytes = tooLong ? cutToFit(line, kMaxLineLength - 2) : line;
  // A shown text that differs from the line was chosen by the caller and is reported untouched,
  // even when the line was cut. Otherwise the report follows what went out, copied before CR LF is
  // added.
  const std::string shownLine =
      (tooLong || line.size() != whole.size()) && shown == whole ? bytes : shown;
  bytes += "\r\n";
  link_.send(bytes);
  // From here on linkClosed takes the link's end as expected and reports no error text.
  if (line.starts_with("QUIT")) quitSent_ = true;
  if (OnSend) OnSend(shownLine);
  if (tooLong) raiseError(nullptr, {}, "A line longer than 512 bytes was cut to fit");
}

// --- the link ---

void TIRCClient::linkReceived(std::string_view bytes) {
  // Data arrives in arbitrary chunks: after "PING :a\r\nPI" and "NG :b\r\n", the first line is
  // taken at once and "PI" waits for the rest. A handler may end the session in the middle, and
  // the bytes left over must not reach the next one.
  const std::uint64_t session = session_;
  while (!bytes.empty() && session == session_) {
    const std::size_t lf = bytes.find('\n');
    if (lf == npos) {
      keepPending(bytes);
      return;
    }
    const std::string_view piece = bytes.substr(0, lf);
    bytes.remove_prefix(lf + 1);
    // This piece is the tail of a line already given up; its LF ends the discarding, and the next
    // line is read normally.
    if (discarding_) {
      discarding_ = false;
      continue;
    }
    if (ReceiveBuffer_.empty()) {
      takeLine(piece);
      continue;
    }
    // The LF is already consumed here, so dropping the buffer and this piece is enough and
    // discarding_ stays off.
    if (tooLong(ReceiveBuffer_.size() + piece.size())) {
      ReceiveBuffer_.clear();
      continue;
    }
    // The line is taken out first because handling it may end the session, which clears the
    // buffer. The explicit clear is needed as a moved-from string has no specified content.
    std::string line = std::move(ReceiveBuffer_);
    ReceiveBuffer_.clear();
    line += piece;
    takeLine(line);
  }
}

// Takes bytes without an LF. Past the limit the start of the line is dropped and discarding_ set,
// so its later chunks are ignored until linkReceived meets the LF.
void TIRCClient::keepPending(std::string_view bytes) {
  if (discarding_) return;
  if (tooLong(ReceiveBuffer_.size() + bytes.size())) {
    ReceiveBuffer_.clear();
    discarding_ = true;
    return;
  }
  ReceiveBuffer_ += bytes;
}

// Exactly kMaxPendingText bytes still pass. The test also reports the loss, so it is made once per
// decision.
bool TIRCClient::tooLong(std::size_t length) {
  if (length <= kMaxPendingText) return false;
  raiseError(nullptr, {},
             "The server sent more than 64 KiB without a line end; that text was discarded");
  return true;
}

void TIRCClient::linkClosed(const std::string& errorText) {
  // The session may have been ended without waiting for the link, as Connect and closeForTimeout
  // do; a later report then has nothing left to end.
  if (state_ == isDisconnected) return;
  const std::uint64_t session = session_;
  // A failure before the link is up goes to OnConnectFailed, even without a text; afterwards only
  // an end with an error text is reported.
  if (state_ == isConnecting && !givenUp_) {
    if (OnConnectFailed) OnConnectFailed(errorText.empty() ? "connection closed" : errorText);
  } else if (!errorText.empty() && !quitSent_) {  // after our QUIT the server closes; no fault
    raiseError(nullptr, {}, errorText);
  }
  if (session == session_) endSession();
}

void TIRCClient::linkDrained() {
  if (!pendingPong_) return;
  // Taken out before sending, so that the same answer can't go twice.
  const std::string pong = std::move(*pendingPong_);
  pendingPong_.reset();
  SendLine(pong);
}

void TIRCClient::answerPing(const std::string& token) {
  std::string pong = fitLine("PONG :", cutAtLineBreak(token));
  // While the link still holds unsent bytes, one answer is kept and a newer PING replaces it, so
  // answers don't pile up on a stalled link. linkDrained sends the last.
  if (link_.unsentBytes() > 0) {
    pendingPong_ = std::move(pong);
    return;
  }
  SendLine(pong);
}

// --- timeouts ---

void TIRCClient::startTimeouts(TIRCState state) {
  // The welcome's countdown runs from the connect: a TCP connect or TLS handshake that never
  // ends is waited for no longer than a welcome.
  if (state == isConnected) return;
  // All three stop before one is chosen, so no countdown outlives its state; a disconnected client
  // runs none.
  welcomeTimer_->stop();
  silenceTimer_->stop();
  pingAnswerTimer_->stop();
  if (state == isConnecting) welcomeTimer_->start();
  if (state == isRegistered) silenceTimer_->start();
}

void TIRCClient::heardFromServer() {
  // Before registration the welcome countdown keeps running whatever the server sends, so a
  // talkative server can't prolong it.
  if (state_ != isRegistered) return;
  silenceTimer_->restart();
  pingAnswerTimer_->stop();
}

void TIRCClient::silenceElapsed() {
  // No second PING goes out while one is unanswered. Either heardFromServer starts the silence
  // countdown again or the answer timer closes, so a dead link lasts kSilenceMs plus
  // kPingAnswerMs.
  silenceTimer_->stop();
  pingAnswerTimer_->restart();
  // Ahead of any queue: its answer is what keeps the session.
  // The name is the server's own word, which may hold any byte.
  guard_.sendAtOnce(fitLine("PING :", cutAtLineBreak(Server)));
}

void TIRCClient::closeForTimeout(const char* why) {
  // Stopped first, since a running timer would tick again and report the same timeout twice if the
  // link is slow to end.
  welcomeTimer_->stop();
  pingAnswerTimer_->stop();
  const std::uint64_t session = session_;
  raiseError(nullptr, {}, why);
  // The error handler may have disconnected or reconnected already; the abort below would then hit
  // the wrong session.
  if (session != session_) return;
  givenUp_ = true;  // the reason is said; the link's end adds none
  Disconnect(true);
  if (session == session_ && IsConnected()) endSession();  // a link that ends quietly on abort
}

void TIRCClient::endSession() {
  // Raised before any handler runs, so callers further up the stack see that their session is
  // over. The fields are also reset before the handlers, as one of them may call Connect and start
  // filling them again.
  ++session_;
  pendingPong_.reset();
  givenUp_ = false;
  guard_.clear();
  ReceiveBuffer_.clear();
  discarding_ = false;
  sasl_ = Sasl::off;
  quitSent_ = false;
  ctcpAnswered_.clear();
  // The own record stays alive through both handlers and is released last. If one of them
  // reconnected, directory_ has changed and the record went with the old directory.
  TUser* own = std::exchange(ownUser_, nullptr);
  const std::uint64_t directory = directory_;
  setState(isDisconnected);
  if (OnDisconnect) OnDisconnect();
  if (own && directory == directory_) users_.Release(*own);
}

void TIRCClient::setState(TIRCState state) {
  // Setting the same state again neither restarts its countdown nor reports. Otherwise state and
  // timers are settled before the handler, which may itself change the state.
  if (state == state_) return;
  state_ = state;
  startTimeouts(state);
  if (OnStateChange) OnStateChange();
}

void TIRCClient::raiseError(TUser* user, const std::string& numeric, const std::string& error) {
  if (OnError) OnError(user, numeric, error);
}

}  // namespace irc
