// The IRC session as the user runs it: connect and disconnect, joining and leaving the channel,
// the automatic join after registration (and after an invite back once kicked) and the
// automatic reconnect with its back-off. It writes
// what the IRC client reports into the IRC window, keeps the current channel, and hands the
// owner the enabled state of the IRC buttons, the caption and the IRC status text. Private
// messages are left to the chat commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/app_settings.h"
#include "config/setup_dialog.h"
#include "irc/irc_client.h"
#include "platform/clock.h"
#include "reporting/irc_window.h"

namespace reporting {

// What the user may press while the IRC session is in its present state.
struct IrcControls {
  bool btnConnect = true;
  bool btnQuit = false;
  bool btnJoin = false;
  bool btnPart = false;

  bool operator==(const IrcControls&) const = default;
};

class IrcSession {
 public:
  // A delay setting that is not a number, or for the reconnect 0 or below, waits this long.
  static constexpr int kDefaultDelaySeconds = 25;
  // Failed reconnects double the wait up to this, or up to the configured delay if longer.
  static constexpr int kMaxReconnectSeconds = 300;
  static constexpr const char* kPartReason = "Ta-ta for now";
  static constexpr const char* kNotConnectedStatus = "Not connected to IRC";

  // currentChannel is the announcer's CurrentChannel.
  IrcSession(irc::TIRCClient& client, platform::Clock& clock, IrcWindow& window,
             config::SetupDialog& setup, const config::AppSettings& settings,
             std::string& currentChannel);
  // Gives back what connectEvents took over: the client outlives the session and reports the
  // end of its last session when it goes.
  ~IrcSession();
  IrcSession(const IrcSession&) = delete;
  IrcSession& operator=(const IrcSession&) = delete;

  // Takes over the client's connection, channel and display events (OnMessage stays free for
  // the chat commands), the Setup dialog's join and part requests and the window's "/quit".
  void connectEvents();

  // Connects with the settings as they are now; a pending reconnect is dropped.
  void btnConnectClick();
  // Ends the session (QUIT once registered, else at once) and any pending reconnect.
  void btnQuitClick();
  // Joins or leaves the channel of the settings, "#" put in front when missing.
  void btnJoinClick();
  void btnPartClick();

  const IrcControls& controls() const { return controls_; }
  bool reconnectPending() const { return ReconnectDelayTimer->isRunning(); }

  // Set by a disconnect of the user's; blocks the automatic reconnect until the next connect.
  bool QuitByUser = false;
  std::string& CurrentChannel;

  std::function<void()> controlsChanged;
  std::function<void(const std::string& caption)> captionChanged;  // the main window's
  std::function<void(const std::string& text)> statusShown;        // status bar panel 0
  std::function<void()> channelJoined;                             // CurrentChannel is set
  std::function<void()> sessionEnded;  // after the session's end is shown

 private:
  void connect();
  void autoJoin();
  // The channel of the settings, as the join sends it.
  std::string ownChannel() const;
  void JoinDelayTimerTimer();
  void ReconnectDelayTimerTimer();
  void userQuit();
  void scheduleReconnect();

  // The client's events.
  void ircClientConnect();
  void ircClientConnectFailed(const std::string& reason);
  void ircClientStateChange();
  void ircClientDisconnect();
  void ircClientJoined(irc::TChannel* channel);
  void ircClientParted(irc::TChannel* channel);
  void ircClientKicked(irc::TUser* user, irc::TChannel* channel);
  void ircClientInvite(irc::TUser* user, const std::string& channel);
  void ircClientJoin(irc::TUser* user, irc::TChannel* channel);
  void ircClientPart(irc::TUser* user, irc::TChannel* channel);
  void ircClientQuit(irc::TUser* user);
  void ircClientAction(irc::TUser* user, irc::TChannel* channel, const std::string& content);
  void ircClientAway(irc::TUser* user);
  void ircClientError(irc::TUser* user, const std::string& numeric, const std::string& error);
  void ircClientServerError(const std::string& reason);
  void ircClientSystem(irc::TUser* user, const std::string& command, const std::string& content);
  // A setting that may have ended the session as it did, and how to set it; empty for none.
  std::string settingHint() const;

  void setControls(IrcControls controls);
  void showCaption(const std::string& caption);
  void showStatus(const std::string& text);
  void show(const std::string& line) { window_.AddLine(line); }

  irc::TIRCClient& client_;
  IrcWindow& window_;
  config::SetupDialog& setup_;
  const config::AppSettings& settings_;
  IrcControls controls_;
  std::unique_ptr<platform::Timer> JoinDelayTimer;
  std::unique_ptr<platform::Timer> ReconnectDelayTimer;
  // The session under way was refused with 465; read and cleared when it ends.
  bool banned_ = false;
  // The session under way reached the server (with TLS, the handshake done).
  bool reached_ = false;
  // The channel refused our topic (482) since we joined it: said once, not at every change.
  bool topicRefusalShown_ = false;
  // Kicked from the settings' channel: no automatic join, even after a reconnect, until an
  // invite to it, a join or a connect of the user's.
  bool kickedOut_ = false;
  // The last automatic reconnect's wait; 0 when the next one waits the configured delay.
  std::int64_t reconnectWaitSeconds_ = 0;
};

}  // namespace reporting
