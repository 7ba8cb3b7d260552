// The IRC session as the program runs it (the client, the session control and the IRC
// window) against a real ngircd on loopback, where what the user reads depends on what a real
// server does. Every wait is on events, with a deadline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "config/app_settings.h"
#include "config/setup_dialog.h"
#include "event_loop.h"
#include "fake_host_lookup.h"
#include "irc/irc_client.h"
#include "ngircd_server.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/testing/fake_local_addresses.h"
#include "raw_irc_peer.h"
#include "reporting/irc_session.h"
#include "reporting/irc_window.h"

namespace {

using Texts = std::vector<std::string>;

// The session with the settings a user would give it, and the IRC window's lines.
struct SessionOnServer {
  explicit SessionOnServer(std::uint16_t port) {
    settings.ircserver = "127.0.0.1";
    settings.ircserverport = std::to_string(port);
    settings.nick = "Vexbot";
    settings.altnick = "Vexbot_";
    settings.channel = "#vexmoor";
    settings.autojoindelay = "0";
    settings.ircreconnect = false;
    client.connectLink();
    client.Username = "announcer";
    session.connectEvents();
    window.lineAdded = [this](const std::string& line) { shown.push_back(line); };
  }

  bool shows(const std::string& line, int deadlineMs = 10000) {
    return runUntil([&] { return std::find(shown.begin(), shown.end(), line) != shown.end(); },
                    deadlineMs);
  }
  std::string transcript() const { return testing::PrintToString(shown); }

  platform::QtClock clock;
  platform::QtTcpLink link{fakeHostLookup()};  // servers are given by address; no name is found
  irc::TIRCClient client{link, clock};
  config::AppSettings settings;
  platform::FakeLocalAddresses addresses;
  config::SetupDialog setup{settings, addresses};
  std::string channel;
  reporting::IrcWindow window{client, channel};
  reporting::IrcSession session{client, clock, window, setup, settings, channel};
  Texts shown;
};

struct IrcSessionEndToEnd : testing::Test {
  void SetUp() override { ASSERT_TRUE(server.start()); }

  int argc = 0;
  QCoreApplication app{argc, nullptr};
  NgircdServer server;
};

TEST_F(IrcSessionEndToEnd, kicked_the_bot_stays_out_until_the_channel_invites_it_back) {
  RawIrcPeer op;
  ASSERT_TRUE(op.connect(server.port()));
  ASSERT_TRUE(op.registerAs("chanop"));
  ASSERT_TRUE(op.join("#vexmoor")) << op.transcript();  // the first in is the operator
  SessionOnServer bot(server.port());
  bot.session.btnConnectClick();
  const std::string joined = ":Vexbot!~announcer@127.0.0.1 JOIN :#vexmoor";
  ASSERT_TRUE(op.waitFor(joined)) << op.transcript() << bot.transcript();

  op.send("KICK #vexmoor Vexbot :enough");
  ASSERT_TRUE(bot.shows("*** Kicked from #vexmoor by chanop (enough); staying out until invited "
                        "(/invite Vexbot #vexmoor)"))
      << bot.transcript();
  EXPECT_EQ(bot.channel, "");

  op.send("INVITE Vexbot #vexmoor");
  ASSERT_TRUE(bot.shows("*** Invited back to #vexmoor by chanop; joining")) << bot.transcript();
  ASSERT_TRUE(op.waitFor(joined)) << op.transcript();
  ASSERT_TRUE(runUntil([&] { return bot.channel == "#vexmoor"; })) << bot.transcript();
}

}  // namespace
