// The test server and the raw IRC peer that the IRC integration tests stand on, against a real
// ngircd on loopback.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSslCertificate>
#include <QTcpServer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "irc_text.h"
#include "ngircd_server.h"
#include "raw_irc_peer.h"

namespace {

struct NgircdFixture : testing::Test {
  // QCoreApplication keeps a reference to argc, not a copy, so the count is a member, declared
  // before app so that it exists first and goes last.
  int argc = 0;
  QCoreApplication app{argc, nullptr};

  // Connects and registers, or fails the test with what the peer received.
  static void signOn(RawIrcPeer& peer, std::uint16_t port, const std::string& nick) {
    // A failed ASSERT leaves only signOn, not the test that called it. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, or they would go on with a peer that never registered.
    ASSERT_TRUE(peer.connect(port)) << peer.transcript();
    ASSERT_TRUE(peer.registerAs(nick)) << peer.transcript();
  }
};

TEST_F(NgircdFixture, a_channel_message_reaches_the_other_member_with_the_full_prefix) {
  NgircdServer server;
  ASSERT_TRUE(server.start());
  RawIrcPeer alice;
  RawIrcPeer bob;
  ASSERT_NO_FATAL_FAILURE(signOn(alice, server.port(), "alice"));
  ASSERT_NO_FATAL_FAILURE(signOn(bob, server.port(), "bob"));
  // rfind from position 0 can match only at the very start of the line, so a result of 0 means
  // that the first line received begins with this prefix.
  EXPECT_EQ(alice.lines().front().rfind(":irc.vexmoor.test 001 alice ", 0), 0u)
      << alice.transcript();
  ASSERT_TRUE(alice.join("#vexmoor")) << alice.transcript();
  ASSERT_TRUE(bob.join("#vexmoor")) << bob.transcript();
  ASSERT_TRUE(alice.waitFor(":bob!~bob@127.0.0.1 JOIN :#vexmoor")) << alice.transcript();

  alice.send(ircText("PRIVMSG #vexmoor :hello {B}bob{B}"));
  const auto line = bob.waitFor("PRIVMSG");
  ASSERT_TRUE(line) << bob.transcript();
  // Both texts go through ircText, so the message is compared in the form in which it was sent,
  // and the prefix in front is what the server added.
  EXPECT_EQ(*line, ircText(":alice!~alice@127.0.0.1 PRIVMSG #vexmoor :hello {B}bob{B}"));
  // Without a MOTD of the test's own the server says it has none.
  EXPECT_NE(std::find(bob.lines().begin(), bob.lines().end(),
                      ":irc.vexmoor.test 422 bob :MOTD file is missing"),
            bob.lines().end())
      << bob.transcript();

  EXPECT_TRUE(alice.quit("done")) << alice.transcript();
  EXPECT_TRUE(bob.waitFor(":alice!~alice@127.0.0.1 QUIT :")) << bob.transcript();
}

TEST_F(NgircdFixture, the_server_name_and_motd_come_from_the_options) {
  NgircdOptions options;
  options.serverName = "irc.example.test";
  // Each line of this text comes back as a 372 reply of its own, and 376 closes the message.
  options.motd = "first line\nsecond line";
  NgircdServer server(options);
  ASSERT_TRUE(server.start());
  RawIrcPeer peer;
  ASSERT_NO_FATAL_FAILURE(signOn(peer, server.port(), "carol"));
  EXPECT_TRUE(peer.waitFor(":irc.example.test 372 carol :- first line")) << peer.transcript();
  EXPECT_TRUE(peer.waitFor(":irc.example.test 372 carol :- second line")) << peer.transcript();
  EXPECT_TRUE(peer.waitFor(":irc.example.test 376 carol ")) << peer.transcript();
}

TEST_F(NgircdFixture, a_server_password_turns_away_a_client_without_it) {
  NgircdOptions options;
  options.password = "letmein";
  NgircdServer server(options);
  ASSERT_TRUE(server.start());

  RawIrcPeer stranger;
  ASSERT_TRUE(stranger.connect(server.port()));
  EXPECT_FALSE(stranger.registerAs("stranger", "wrong")) << stranger.transcript();
  // The ERROR line is looked for after the close, when the server can send nothing more on this
  // connection.
  EXPECT_TRUE(stranger.waitForClosed()) << stranger.transcript();
  EXPECT_TRUE(std::any_of(stranger.lines().begin(), stranger.lines().end(),
                          [](const std::string& l) { return l.starts_with("ERROR :"); }))
      << stranger.transcript();

  // The same server takes the right password, which shows that the refusal above came from the
  // password and not from a server that lets nobody in.
  RawIrcPeer member;
  ASSERT_TRUE(member.connect(server.port()));
  EXPECT_TRUE(member.registerAs("member", "letmein")) << member.transcript();
}

TEST_F(NgircdFixture, many_clients_from_loopback_are_let_in) {
  NgircdServer server;
  ASSERT_TRUE(server.start());
  // ngircd's own limit is five connections from one address.
  std::vector<std::unique_ptr<RawIrcPeer>> peers;
  // The vector keeps each peer alive to the end of the test, so peer7 signs on beside seven
  // others. Peers that went away inside the loop would never add up to more than one connection at
  // a time.
  for (int i = 0; i < 8; ++i) {
    peers.push_back(std::make_unique<RawIrcPeer>());
    ASSERT_NO_FATAL_FAILURE(signOn(*peers.back(), server.port(), "peer" + std::to_string(i)));
  }
}

TEST_F(NgircdFixture, the_peer_answers_the_servers_ping) {
  NgircdOptions options;
  options.requireAuthPing = true;  // no registration until the PING is answered
  NgircdServer server(options);
  ASSERT_TRUE(server.start());
  RawIrcPeer peer;
  ASSERT_NO_FATAL_FAILURE(signOn(peer, server.port(), "dave"));
  const auto ping = std::find_if(peer.lines().begin(), peer.lines().end(),
                                 [](const std::string& l) { return l.starts_with("PING :"); });
  ASSERT_NE(ping, peer.lines().end()) << peer.transcript();
  // "PING :" is six characters, so substr(6) is the token alone: "PING :abc" has to be answered
  // with "PONG :abc".
  const std::string pong = "PONG :" + ping->substr(6);
  EXPECT_NE(std::find(peer.sentLines().begin(), peer.sentLines().end(), pong),
            peer.sentLines().end());
}

TEST_F(NgircdFixture, a_restart_keeps_the_port_and_takes_registrations_again) {
  NgircdServer server;
  ASSERT_TRUE(server.start());
  const std::uint16_t port = server.port();
  RawIrcPeer peer;
  ASSERT_NO_FATAL_FAILURE(signOn(peer, port, "erin"));

  ASSERT_TRUE(server.restart());
  EXPECT_EQ(server.port(), port);
  EXPECT_TRUE(peer.waitForClosed()) << peer.transcript();
  EXPECT_TRUE(peer.waitFor("ERROR :Server going down", 0)) << peer.transcript();
  // The same peer object connects again under the same nick, so the restarted server must no
  // longer hold the old registration.
  ASSERT_NO_FATAL_FAILURE(signOn(peer, port, "erin"));
  EXPECT_TRUE(server.running());
}

TEST_F(NgircdFixture, a_stopped_server_refuses_connections) {
  NgircdServer server;
  ASSERT_TRUE(server.start());
  server.stop();
  EXPECT_FALSE(server.running());
  RawIrcPeer peer;
  // The port is still asked for after stop(), because the test needs the one just given up, where
  // nothing listens now.
  EXPECT_FALSE(peer.connect(server.port()));
  EXPECT_NE(peer.transcript().find("socket error: Connection refused"), std::string::npos)
      << peer.transcript();
}

TEST_F(NgircdFixture, the_tls_port_serves_the_self_signed_certificate) {
  NgircdOptions options;
  options.tls = true;
  NgircdServer server(options);
  ASSERT_TRUE(server.start());
  ASSERT_NE(server.tlsPort(), 0);
  EXPECT_NE(server.tlsPort(), server.port());

  RawIrcPeer peer;
  ASSERT_TRUE(peer.connectTls(server.tlsPort())) << peer.transcript();
  const auto& errors = peer.ignoredSslErrors();
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const QSslError& e) {
    return e.error() == QSslError::SelfSignedCertificate;
  }));
  const QList<QSslCertificate> made =
      QSslCertificate::fromPath(QString::fromStdString(server.certificatePath()));
  // front() below needs an element, so a file that cannot be read or holds no certificate has to
  // end the test here.
  ASSERT_EQ(made.size(), 1);
  // Both sides are compared as parsed certificates, so the layout of the PEM text does not matter.
  EXPECT_EQ(QSslCertificate(QByteArray::fromStdString(peer.peerCertificatePem())), made.front());
  EXPECT_TRUE(peer.registerAs("frank")) << peer.transcript();
}

TEST_F(NgircdFixture, a_server_that_cannot_start_fails_the_test_with_its_output) {
  NgircdOptions options;
  options.serverName = "nodot";  // ngircd wants a dot in its name
  NgircdServer server(options);
  // Begins as true, so that the false expected below can only come from start().
  bool started = true;
  // start() reports its trouble as a test failure. The macro catches it and asks for exactly one
  // non-fatal failure containing this text; uncaught, it would fail this test.
  EXPECT_NONFATAL_FAILURE(started = server.start(), "No (valid) server name configured");
  EXPECT_FALSE(started);
  EXPECT_FALSE(server.running());
}

TEST_F(NgircdFixture, a_restart_onto_a_port_taken_meanwhile_fails_with_the_reason) {
  NgircdServer server;
  ASSERT_TRUE(server.start());
  server.stop();
  QTcpServer squatter;
  // stop() has freed the port, and restart() goes back to the same one, so a listener here is
  // enough to be in its way.
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, server.port()));
  bool restarted = true;
  EXPECT_NONFATAL_FAILURE(restarted = server.restart(), "could not bind port");
  EXPECT_FALSE(restarted);
  EXPECT_FALSE(server.running());
}

}  // namespace
