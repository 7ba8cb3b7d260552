// TIRCClient: one session with one IRC server. It registers, sends the commands its owner asks
// for through a flood guard, splits what arrives into lines, parses them, keeps the users and
// channels it has seen, answers PING and CTCP queries, and tells its owner everything through
// events. It shows nothing and knows nothing of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "irc/channels.h"
#include "irc/flood_guard.h"
#include "irc/irc_line.h"
#include "irc/sender_window.h"
#include "irc/users.h"
#include "platform/clock.h"
#include "platform/link.h"

namespace irc {

enum TIRCState : std::uint8_t {
  isDisconnected = 0,
  isConnecting = 1,  // the link is being opened
  isConnected = 2,   // open, registration sent, no welcome yet
  isRegistered = 3,  // the server welcomed us
};

using TUserModes = std::uint8_t;
enum TUserMode : TUserModes {
  umInvisible = 1,      // i
  umOperator = 2,       // o
  umServerNotices = 4,  // s
  umWallops = 8,        // w
};

// The texts the client answers CTCP queries with.
struct TReplies {
  std::string Finger;
  std::string Version = "TIRCClient 1.06 by Orvand";
  std::string UserInfo;
  std::string ClientInfo = Version + " A non-visual IRC client component for 32-bit programs.";

  bool operator==(const TReplies&) const = default;
};

class TIRCClient {
 public:
  TIRCClient(platform::Link& link, platform::Clock& clock);
  // Ends a session still up and gives back the link's notifications.
  ~TIRCClient();
  TIRCClient(const TIRCClient&) = delete;
  TIRCClient& operator=(const TIRCClient&) = delete;

  // Takes over the link's notifications: its connection, its bytes and its end.
  void connectLink();

  // --- properties ---
  std::string AltNick = "OtherNick";
  std::string Username = "username";
  std::string RealName = "Real name";
  std::string Server;  // the server's own name once it welcomes us
  std::string Port = "6667";
  std::string Password;  // PASS is sent only when set
  TReplies Replies;
  std::string SocksServer;  // empty: no proxy
  std::string SocksPort;
  bool UseTls = false;
  bool VerifyPeer = true;  // false accepts a server certificate that fails the checks
  // SASL PLAIN account, used at registration when both are set.
  std::string SaslUser;
  std::string SaslPassword;
  // The host name for the USER line, and the local time for CTCP TIME; replaceable in tests.
  std::function<std::string()> LocalHostName;
  std::function<std::string()> LocalTimeText;

  // The nick in use while connected, the wanted one otherwise.
  std::string Nick() const { return IsConnected() ? CurrentNick_ : nick_; }
  // While connected only asks the server for the nick; the server's answer changes it.
  void SetNick(std::string_view nick);
  TUserModes UserMode() const { return userMode_; }
  // Ignored while connected.
  void SetUserMode(TUserModes modes);

  // --- run-time state ---
  TIRCState State() const { return state_; }
  bool IsConnected() const { return state_ != isDisconnected; }
  const std::string& CurrentNick() const { return CurrentNick_; }
  bool Away() const { return away_; }
  TUsers& Users() { return users_; }
  TChannels& Channels() { return channels_; }
  TUser* OwnUser() const { return ownUser_; }
  // The line being handled, as split.
  const IrcLine& Message() const { return message_; }
  // Whether the server has sent a single line since the link last connected, and what ended
  // the link's last session (a TLS handshake that failed, a certificate it refused).
  bool ServerSpoke() const { return serverSpoke_; }
  platform::LinkFault LastLinkFault() const { return link_.fault(); }

  // --- operations ---
  void Connect();
  // Graceful only when registered and not forced; the session's end arrives as OnDisconnect.
  void Disconnect(bool force);
  // One protocol line. It is cut at its first CR, LF or NUL; a PRIVMSG or NOTICE too long for
  // the protocol goes as several messages to the same target; all go through the flood guard.
  void SendLine(std::string_view line);
  // A PRIVMSG to the channel that waits behind answers and commands when the guard is busy,
  // joined with the announcements waiting behind it, and left out when late unless kept.
  void Announce(std::string_view channel, std::string_view text, Announcement kind);
  // Lines beyond the burst go at one per interval; below its least, a part takes its default.
  void setFloodPace(FloodPace pace) { guard_.setPace(pace); }
  FloodPace floodPace() const { return guard_.pace(); }
  void Say(std::string_view target, std::string_view text);
  void Notice(std::string_view target, std::string_view text);
  void CTCPReply(std::string_view nick, std::string_view command, std::string_view text);
  void Join(std::string_view channel, std::string_view key);
  void Part(std::string_view channel, std::string_view reason);
  void Quit(std::string_view reason);
  void Mode(std::string_view target, std::string_view modes, std::string_view args);
  void ChangeTopic(std::string_view channel, std::string_view text);

  // --- events: users are records of Users(), channels entries of Channels() or nullptr ---
  std::function<void()> OnConnect;
  std::function<void()> OnDisconnect;
  std::function<void()> OnStateChange;
  // The link could not be opened; OnDisconnect follows.
  std::function<void(const std::string& reason)> OnConnectFailed;
  std::function<void(const std::string& line)> OnSend;
  std::function<void(const std::string& line)> OnReceive;
  std::function<void(TUser* user, const std::string& command, const std::string& content,
                     bool& suppress)>
      OnRaw;
  std::function<void(TUser* user, TChannel* channel, const std::string& content)> OnMessage;
  std::function<void(TUser* user, TChannel* channel, const std::string& content)> OnNotice;
  std::function<void(TUser* user, TChannel* channel, const std::string& content)> OnAction;
  std::function<void(TUser* user, TChannel* channel)> OnJoin;
  std::function<void(TUser* user, TChannel* channel)> OnPart;
  std::function<void(TChannel* channel)> OnJoined;
  std::function<void(TChannel* channel)> OnParted;
  std::function<void(TUser* user, TUser* victim, TChannel* channel)> OnKick;
  std::function<void(TUser* user, TChannel* channel)> OnKicked;
  std::function<void(TUser* user, const std::string& newNick)> OnNickChange;
  std::function<void()> OnNickChanged;
  std::function<void(TUser* user, TChannel* channel)> OnTopic;
  std::function<void(TChannel* channel)> OnNoTopic;
  std::function<void(TUser* user)> OnQuit;
  std::function<void(TUser* user, const std::string& channel)> OnInvite;
  std::function<void(const std::string& nick, const std::string& channel)> OnInviting;
  std::function<void()> OnPingPong;
  // The server's ERROR: why it is closing the link.
  std::function<void(const std::string& reason)> OnServerError;
  // user is nullptr and numeric empty for the client's own errors.
  std::function<void(TUser* user, const std::string& numeric, const std::string& error)> OnError;
  std::function<void(TUser* user)> OnAway;
  std::function<void()> OnNowAway;
  std::function<void()> OnUnAway;
  std::function<void(TUser* user, const std::string& content)> OnWallops;
  std::function<void(TUser* user, const std::string& command, const std::string& content)> OnSystem;
  std::function<void(TUser* user, TChannel* channel, TUser* target)> OnOp;
  std::function<void(TUser* user, TChannel* channel, TUser* target)> OnDeop;
  std::function<void(TUser* user, TChannel* channel, TUser* target)> OnVoice;
  std::function<void(TUser* user, TChannel* channel, TUser* target)> OnDevoice;
  std::function<void(TUser* user, TChannel* channel, const std::string& hostmask)> OnBan;
  std::function<void(TUser* user, TChannel* channel, const std::string& hostmask)> OnUnban;
  std::function<void(TUser* user, TChannel* channel, const std::string& modes)> OnChannelMode;
  std::function<void(TUser* user, TChannel* channel)> OnChannelModeChanged;
  std::function<void()> OnUserMode;
  std::function<void()> OnUserModeChanged;
  std::function<void(TUser* user, const std::string& victim, const std::string& reason)> OnKill;
  std::function<void(TUser* user, const std::string& command, const std::string& content)>
      OnUnknownCommand;
  std::function<void(TUser* user, TChannel* channel, const std::string& command,
                     const std::string& args, bool& suppress)>
      OnCTCPQuery;
  std::function<void(TUser* user, TChannel* channel, const std::string& command,
                     const std::string& args)>
      OnCTCPReply;
  // Every nick registration tries has been refused; the handler may offer one more in nick.
  std::function<void(std::string& nick)> OnNicksInUse;
  // Given to each channel made from now on.
  void SetOnChannelUpdate(TOnChannelUpdate handler) { channels_.OnChannelUpdate = handler; }

  // A peer may send at most this much without a line end; the rest up to the next line end is
  // discarded.
  static constexpr std::size_t kMaxPendingText = 64 * 1024;
  // CTCP queries from one sender are answered at most once in this time.
  static constexpr std::int64_t kCtcpAnswerIntervalMs = 5000;
  // A server that takes longer to welcome us from the connect, or that stays silent this long
  // and does not answer a PING of ours in kPingAnswerMs, is given up: otherwise we would wait
  // for good.
  static constexpr int kWelcomeTimeoutMs = 60000;
  static constexpr int kSilenceMs = 4 * 60000;
  static constexpr int kPingAnswerMs = 60000;
  static constexpr const char* kWelcomeTimeoutText =
      "No welcome from the IRC server within 60 seconds; closing";
  static constexpr const char* kSilenceTimeoutText =
      "The IRC server has been silent for 5 minutes; closing";

 private:
  enum class Sasl : std::uint8_t { off, requested, authenticating, finished };
  class Hold;

  // The link and what is sent on it.
  void linkReceived(std::string_view bytes);
  void keepPending(std::string_view bytes);
  // Says so once when a line has grown past kMaxPendingText.
  bool tooLong(std::size_t length);
  void linkClosed(const std::string& errorText);
  void linkDrained();
  void endSession();

  // PONG waits while the link holds unsent bytes, and only the newest: a server that floods
  // PINGs and reads nothing must not make us hold a PONG for each.
  void answerPing(const std::string& token);
  // Timeouts: the welcome, and the server's silence with our PING after it.
  void startTimeouts(TIRCState state);
  void heardFromServer();
  void silenceElapsed();
  void closeForTimeout(const char* why);

  void setState(TIRCState state);
  void raiseError(TUser* user, const std::string& numeric, const std::string& error);
  // shown is what OnSend reports: secrets masked.
  void write(const std::string& line, const std::string& shown);
  // "COMMAND TARGET :TEXT", paced; an announcement may be joined with others that wait.
  void sendMessage(std::string_view command, std::string_view target, std::string_view text,
                   std::optional<Announcement> announcement = std::nullopt);
  // What SendLine and Announce share: cutting, splitting, and handing to the guard.
  void sendPaced(std::string_view line, std::optional<Announcement> announcement);
  std::size_t ownPrefixLength() const;
  void sendRegistrationLine(const std::string& line) { sendRegistrationLine(line, line); }
  void sendRegistrationLine(const std::string& line, const std::string& shown);

  // Registration and SASL.
  void linkConnected();
  // The nick fallback: refusal says which nick the server refused and why; the next one is
  // tried, or, with none left, the session ends.
  void nickRefused(const std::string& refusal);
  bool takeNextNick();
  std::string nextNickCandidate();
  void sayNickRefusals(std::size_t from, const std::string& next);
  void onCap(TUser& sender);
  void onAuthenticate();
  void onSaslReply(TUser& sender, int number);
  void finishSasl();

  // Parsing, dispatch and the server's commands.
  void takeLine(std::string_view line);
  void dispatch(TUser& sender);
  void dispatchCommand(TUser& sender);
  const std::string& p(std::size_t n) const { return message_.param(n - 1); }

  void onPrivmsg(TUser& sender);
  void onNotice(TUser& sender);
  void onJoin(TUser& sender);
  void onPart(TUser& sender);
  void onKick(TUser& sender);
  void onNick(TUser& sender);
  void onQuit(TUser& sender);

  // Numeric replies.
  void dispatchNumeric(TUser& sender, int number);
  void system(TUser& sender, const char* command, const std::string& content);

  // Modes and names.
  void onMode(TUser& sender);
  bool channelModeWalk(std::size_t channelParam);
  bool userModeWalk(std::string_view modes);
  void namesWalk();

  // CTCP.
  void ctcpQuery(TUser& sender);
  void ctcpAnswer(TUser& sender);
  bool mayAnswerCtcp(std::string_view nick);

  platform::Link& link_;
  platform::Clock& clock_;
  FloodGuard guard_;

  std::string nick_ = "Nick";
  std::string CurrentNick_;
  TUserModes userMode_ = 0;
  TIRCState state_ = isDisconnected;
  bool away_ = false;
  Sasl sasl_ = Sasl::off;
  // The nicks registration may try, in order; the next one's place; whether the owner has
  // been asked for one more; each nick refused so far, with why.
  std::vector<std::string> nickCandidates_;
  std::size_t nextNick_ = 0;
  bool nickOffered_ = false;
  std::vector<std::string> nicksRefused_;
  TUsers users_;
  TChannels channels_{users_};
  TUser* ownUser_ = nullptr;

  std::string ReceiveBuffer_;
  bool discarding_ = false;  // the pending text ran past kMaxPendingText
  bool quitSent_ = false;
  bool serverSpoke_ = false;
  IrcLine message_;
  std::string prefixAddress_;
  // Count sessions and directory clears, so that a handler that reconnects or disconnects
  // from inside an event stops the work on what belonged to the session it ended.
  std::uint64_t session_ = 0;
  std::uint64_t directory_ = 0;
  SenderWindow ctcpAnswered_{1, kCtcpAnswerIntervalMs};
  std::optional<std::string> pendingPong_;
  bool givenUp_ = false;  // a timeout closes the link
  std::unique_ptr<platform::Timer> welcomeTimer_;
  std::unique_ptr<platform::Timer> silenceTimer_;
  std::unique_ptr<platform::Timer> pingAnswerTimer_;
};

}  // namespace irc
