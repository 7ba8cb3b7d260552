// The IRC session as the program runs it (the client, the session control and the IRC
// window) against a real ngircd on loopback, where what the user reads depends on what a real
// server does. Every wait is on events, with a deadline.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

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
  ASSERT_TRUE(
      bot.shows("*** Kicked from #vexmoor by chanop (enough); staying out until invited "
                "(/invite Vexbot #vexmoor)"))
      << bot.transcript();
  EXPECT_EQ(bot.channel, "");

  op.send("INVITE Vexbot #vexmoor");
  ASSERT_TRUE(bot.shows("*** Invited back to #vexmoor by chanop; joining")) << bot.transcript();
  ASSERT_TRUE(op.waitFor(joined)) << op.transcript();
  ASSERT_TRUE(runUntil([&] { return bot.channel == "#vexmoor"; })) << bot.transcript();
}

TEST_F(IrcSessionEndToEnd, the_servers_reason_for_closing_the_link_is_shown) {
  NgircdOptions options;
  options.password = "letmein";
  NgircdServer guarded(options);
  ASSERT_TRUE(guarded.start());
  SessionOnServer bot(guarded.port());
  bot.client.Password = "guess";
  bot.session.btnConnectClick();
  ASSERT_TRUE(bot.shows("*** Disconnected")) << bot.transcript();
  EXPECT_TRUE(bot.shows("*** The server closes the link: Access denied: Bad password?", 0))
      << bot.transcript();
}

// What the user reads when ircssl does not match the port, or the certificate is
// self-signed: the line before the end of the session.
NgircdOptions withTls() {
  NgircdOptions options;
  options.tls = true;
  return options;
}

struct TlsHints : testing::Test {
  std::string hintFor(std::uint16_t port, bool tls) {
    SessionOnServer bot(port);
    bot.settings.ircssl = tls;
    bot.session.btnConnectClick();
    if (!bot.shows("*** Disconnected")) return "no end: " + bot.transcript();
    const auto ended = std::find(bot.shown.begin(), bot.shown.end(), "*** Disconnected");
    return *(ended - 1);
  }
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  NgircdServer tlsServer{withTls()};
};

TEST_F(TlsHints, name_the_setting_to_change) {
  ASSERT_TRUE(tlsServer.start());
  EXPECT_EQ(hintFor(tlsServer.tlsPort(), true),
            "*** The server's certificate is self-signed; set ircsslverify=false to accept it");
  EXPECT_EQ(hintFor(tlsServer.tlsPort(), false),
            "*** The server said nothing before the session ended; is ircssl right? The port may "
            "want TLS");

  // A plain server that greets at once answers the handshake with plain text.
  QTcpServer plain;
  ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&plain, &QTcpServer::newConnection, [&] {
    plain.nextPendingConnection()->write(":irc.test NOTICE * :*** Looking up your hostname\r\n");
  });
  EXPECT_EQ(hintFor(plain.serverPort(), true),
            "*** The TLS handshake failed; is ircssl right? The port may serve IRC without TLS");
}

}  // namespace
