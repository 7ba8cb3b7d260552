#include "platform/qt/qt_tcp_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "event_loop.h"
#include "fake_host_lookup.h"
#include "platform/telnet_stream.h"
#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

// No test asks the system's resolver: the link's lookup knows one name, for this machine.
struct Loopback : testing::Test {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  QTcpServer server;
  QtTcpLink link{fakeHostLookup({{"console.test", QHostAddress(QHostAddress::LocalHost)}})};
  std::string received;
  std::string closedWith = "-";
  int closes = 0;
  bool up = false;

  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    link.connected = [this] { up = true; };
    link.dataReceived = [this](std::string_view bytes) { received.append(bytes); };
    link.closed = [this](const std::string& error) {
      closedWith = error;
      ++closes;
    };
  }
};

// A loopback port that nothing listens on.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST_F(Loopback, connects_exchanges_bytes_and_reports_the_peer_closing) {
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  link.send("hello\n");
  ASSERT_TRUE(runUntil([&] { return peer->bytesAvailable() >= 6; }));
  EXPECT_EQ(peer->readAll().toStdString(), "hello\n");
  peer->write("Enter Password:");
  ASSERT_TRUE(runUntil([&] { return received == "Enter Password:"; }));
  peer->close();
  ASSERT_TRUE(runUntil([&] { return closedWith != "-"; }));
  EXPECT_FALSE(link.isConnected());
  EXPECT_FALSE(closedWith.empty());  // the socket says the remote host closed it
}

TEST_F(Loopback, a_refused_connect_ends_as_a_closed_session_with_the_reason) {
  const quint16 port = server.serverPort();
  server.close();
  link.open("127.0.0.1", port);
  ASSERT_TRUE(runUntil([&] { return closedWith != "-"; }));
  EXPECT_EQ(closedWith, "Connection refused");
  EXPECT_FALSE(up);
}

TEST_F(Loopback, a_host_that_cannot_be_resolved_ends_as_a_closed_session) {
  link.open("no-such-host.invalid", 28000);
  EXPECT_EQ(closes, 0);  // the answer comes later, as every failed connect's does
  ASSERT_TRUE(runUntil([&] { return closes > 0; }));
  EXPECT_EQ(closedWith, "Host not found");
  EXPECT_FALSE(up);
}

TEST_F(Loopback, a_host_name_is_reached_at_the_address_found_for_it) {
  link.open("console.test", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  EXPECT_TRUE(link.isConnected());
  EXPECT_EQ(closes, 0);
}

TEST_F(Loopback, abort_ends_a_connected_session_at_once) {
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  link.abort();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(closedWith, "");
  EXPECT_FALSE(link.isConnected());
  EXPECT_TRUE(runUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(Loopback, the_link_says_when_everything_sent_has_left_it) {
  int drains = 0;
  link.drained = [&] { ++drains; };
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  link.send("hello\n");
  ASSERT_TRUE(runUntil([&] { return drains > 0; }));
  EXPECT_EQ(link.unsentBytes(), 0u);
}

// The peer stops reading: the kernel's buffers fill, then the link's own, up to the cap.
TEST_F(Loopback, a_peer_that_never_reads_ends_the_session_at_the_send_queue_cap) {
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  peer->setReadBufferSize(1);  // Qt takes no more off the socket
  const std::string chunk(16 * 1024, 'x');
  std::size_t most = 0;
  ASSERT_TRUE(runUntil([&] {
    for (int i = 0; i < 16 && link.isConnected(); ++i) {
      link.send(chunk);
      most = std::max(most, link.unsentBytes());
    }
    return closes > 0;
  }));
  EXPECT_EQ(closedWith, Link::kSendQueueExceeded);
  EXPECT_LE(most, Link::kMaxUnsentBytes);
  EXPECT_GT(most, Link::kMaxUnsentBytes - chunk.size());
  EXPECT_FALSE(link.isConnected());
  EXPECT_EQ(link.unsentBytes(), 0u);  // what waited is let go at once
  QCoreApplication::processEvents();
  EXPECT_EQ(closes, 1);
}

// The socket reports the close that the telnet layer asks for when the peer starts compressing
// unasked; the session above must still hear of its end once, with the reason.
TEST_F(Loopback, unasked_for_compression_ends_the_session_once_with_its_reason) {
  TelnetStream telnet(link);
  std::vector<std::string> ends;
  telnet.connected = [this] { up = true; };
  telnet.closed = [&](const std::string& error) { ends.push_back(error); };
  telnet.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  peer->write(QByteArray("\xff\xfa\x56\xff\xf0garbage!", 13));  // compression starts
  ASSERT_TRUE(runUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(ends, std::vector<std::string>{std::string(TelnetStream::kCompressionRefused)});
  EXPECT_FALSE(link.isConnected());
}

// The next session is watched until it connects: a late word from the aborted one would show.
TEST_F(Loopback, abort_while_connecting_ends_the_session_once) {
  link.open("no-such-host.invalid", 28000);
  link.abort();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(closedWith, "");
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up; }));
  EXPECT_EQ(closes, 1);
}

// Nothing comes of a session given up while its name was being looked up. The lookup answers
// on the loop's first turn; a probe connected after that turn queues behind any connect the
// answer made, since loopback connects are accepted in the order they were made.
TEST_F(Loopback, a_name_found_after_an_abort_is_not_connected_to) {
  link.open("console.test", server.serverPort());
  link.abort();
  QCoreApplication::processEvents();
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, server.serverPort());
  ASSERT_TRUE(runUntil([&] { return server.hasPendingConnections(); }));
  QTcpSocket* first = server.nextPendingConnection();
  EXPECT_EQ(first->peerPort(), probe.localPort());
  EXPECT_FALSE(up);
  EXPECT_EQ(closes, 1);
}

TEST_F(Loopback, close_while_connecting_ends_the_session_without_connecting) {
  link.open("127.0.0.1", server.serverPort());
  link.close();
  ASSERT_TRUE(runUntil([&] { return closes > 0; }));
  EXPECT_EQ(closedWith, "");
  EXPECT_FALSE(up);
  EXPECT_FALSE(link.isConnected());
}

// Answers every byte with itself.
struct EchoServer {
  QTcpServer server;

  EchoServer() {
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* peer = server.nextPendingConnection();
      QObject::connect(peer, &QTcpSocket::readyRead, peer,
                       [peer] { peer->write(peer->readAll()); });
    });
    server.listen(QHostAddress::LocalHost, 0);
  }
};

// A SOCKS5 proxy for one thing: CONNECT without authentication, to a domain name or an IPv4
// address. It records each target as "host:port" and relays the bytes both ways.
class Socks5Proxy {
 public:
  Socks5Proxy() {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) accepted(socket);
    });
    server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 port() const { return server_.serverPort(); }

  std::vector<std::string> targets;

 private:
  struct Client {
    QTcpSocket* socket = nullptr;  // owned by the server
    QTcpSocket upstream;
    QByteArray pending;
    bool greeted = false;
  };

  void accepted(QTcpSocket* socket) {
    auto& client = *clients_.emplace_back(std::make_unique<Client>());
    client.socket = socket;
    client.upstream.setProxy(QNetworkProxy::NoProxy);  // never itself, as an application proxy
    // The upstream socket is the context, so nothing reaches a client after it is gone.
    QObject::connect(socket, &QTcpSocket::readyRead, &client.upstream, [this, &client] {
      if (client.upstream.state() == QAbstractSocket::ConnectedState) {
        client.upstream.write(client.socket->readAll());
        return;
      }
      client.pending += client.socket->readAll();
      negotiate(client);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, &client.upstream,
                     [&client] { client.upstream.disconnectFromHost(); });
    QObject::connect(&client.upstream, &QTcpSocket::connected, [&client] {
      client.socket->write(QByteArray("\x05\x00\x00\x01\0\0\0\0\0\0", 10));
      client.upstream.write(client.pending);
      client.pending.clear();
    });
    QObject::connect(&client.upstream, &QTcpSocket::readyRead,
                     [&client] { client.socket->write(client.upstream.readAll()); });
    QObject::connect(&client.upstream, &QTcpSocket::errorOccurred,
                     [&client] { client.socket->disconnectFromHost(); });
  }

  void negotiate(Client& client) {
    QByteArray& in = client.pending;
    const auto byte = [&in](qsizetype at) { return static_cast<unsigned char>(in.at(at)); };
    if (!client.greeted) {
      if (in.size() < 2 || in.size() < 2 + byte(1)) return;
      const bool noAuth = in.mid(2, byte(1)).contains('\0');
      in.remove(0, 2 + byte(1));
      if (!noAuth) return refuse(client, "\x05\xff");
      client.greeted = true;
      client.socket->write(QByteArray("\x05\x00", 2));
    }
    if (in.size() < 5 || client.upstream.state() != QAbstractSocket::UnconnectedState) return;
    if (byte(0) != 5 || byte(1) != 1) return refuse(client, "\x05\x07");
    QString host;
    qsizetype portAt = 0;
    if (byte(3) == 1) {
      portAt = 8;
      if (in.size() < portAt + 2) return;
      host = QHostAddress(qFromBigEndian<quint32>(in.constData() + 4)).toString();
    } else if (byte(3) == 3) {
      portAt = 5 + byte(4);
      if (in.size() < portAt + 2) return;
      host = QString::fromLatin1(in.mid(5, byte(4)));
    } else {
      return refuse(client, "\x05\x08");
    }
    const quint16 port = qFromBigEndian<quint16>(in.constData() + portAt);
    in.remove(0, portAt + 2);
    targets.push_back(host.toStdString() + ":" + std::to_string(port));
    client.upstream.connectToHost(host, port);
  }

  static void refuse(Client& client, const char* reply) {
    client.socket->write(reply, 2);
    client.socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::vector<std::unique_ptr<Client>> clients_;  // destroyed before the server's sockets
};

struct SocksCase {
  const char* name;
  const char* host;  // the link asks the proxy for this host
};

struct ThroughSocks : Loopback, testing::WithParamInterface<SocksCase> {
  EchoServer echo;
  Socks5Proxy proxy;
};

TEST_P(ThroughSocks, the_link_reaches_the_host_through_the_proxy) {
  link.configure({.socksHost = "127.0.0.1", .socksPort = proxy.port()});
  link.open(GetParam().host, echo.server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up; }));
  link.send("PING :vexmoor\r\n");
  ASSERT_TRUE(runUntil([&] { return received == "PING :vexmoor\r\n"; }));
  EXPECT_EQ(proxy.targets, std::vector<std::string>{std::string(GetParam().host) + ":" +
                                                    std::to_string(echo.server.serverPort())});
}

INSTANTIATE_TEST_SUITE_P(Targets, ThroughSocks,
                         testing::Values(SocksCase{"domain_name", "localhost"},
                                         SocksCase{"ipv4_address", "127.0.0.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loopback, a_proxy_that_cannot_be_reached_ends_the_session_with_the_reason) {
  link.configure({.socksHost = "127.0.0.1", .socksPort = closedPort()});
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return closes > 0; }));
  EXPECT_EQ(closedWith, "Connection to proxy refused");
  EXPECT_FALSE(up);
}

// Qt keeps loopback addresses off an application-wide proxy anyway. 0.0.0.0 is not one of
// them, yet the system connects it to this machine: a session that went through the proxy
// would show there, and one that does not stays on the machine.
TEST_F(Loopback, without_a_socks_host_an_application_wide_proxy_is_not_used) {
  Socks5Proxy proxy;
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", proxy.port()));
  link.open("0.0.0.0", closedPort());
  const bool ended = runUntil([&] { return closes > 0; });
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  EXPECT_EQ(proxy.targets, std::vector<std::string>{});
  EXPECT_TRUE(ended);
  EXPECT_EQ(closedWith, "Connection refused");
}

LinkOptions tlsOptions(bool verifyPeer) {
  LinkOptions options;
  options.tls = true;
  options.verifyPeer = verifyPeer;
  return options;
}

// A TLS server with a self-signed certificate for localhost and 127.0.0.1, made for the test.
struct Tls : Loopback {
  ScratchDirectory scratch{testing::TempDir()};
  QSslServer tlsServer;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Loopback::SetUp());
    ASSERT_NO_FATAL_FAILURE(makeCertificate());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(
        QSslCertificate(QByteArray::fromStdString(scratch.readFile("cert.pem")), QSsl::Pem));
    configuration.setPrivateKey(
        QSslKey(QByteArray::fromStdString(scratch.readFile("key.pem")), QSsl::Rsa, QSsl::Pem));
    ASSERT_FALSE(configuration.localCertificate().isNull());
    ASSERT_FALSE(configuration.privateKey().isNull());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    tlsServer.setSslConfiguration(configuration);
    ASSERT_TRUE(tlsServer.listen(QHostAddress::LocalHost, 0));
  }

  void makeCertificate() {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    ASSERT_FALSE(openssl.isEmpty())
        << "the openssl command is missing: the TLS tests make their certificate with it "
           "(scripts/deps installs it)";
    QProcess process;
    process.start(openssl,
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                   "-days", "1", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                   QString::fromStdString(scratch.path("key.pem")), "-out",
                   QString::fromStdString(scratch.path("cert.pem"))});
    ASSERT_TRUE(process.waitForFinished(60000)) << "openssl did not finish";
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
};

// The client speaks first as soon as it is told the link is up, as the IRC client does.
TEST_F(Tls, unverified_accepts_a_self_signed_certificate_and_bytes_flow_both_ways) {
  link.connected = [this] {
    up = true;
    link.send("NICK Vex\r\n");
  };
  link.configure(tlsOptions(false));
  link.open("127.0.0.1", tlsServer.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && tlsServer.hasPendingConnections(); }));
  EXPECT_TRUE(link.isConnected());
  QTcpSocket* peer = tlsServer.nextPendingConnection();
  ASSERT_TRUE(runUntil([&] { return peer->bytesAvailable() >= 10; }));
  EXPECT_EQ(peer->readAll().toStdString(), "NICK Vex\r\n");
  peer->write(":irc.test 001 Vex :Welcome\r\n");
  ASSERT_TRUE(runUntil([&] { return received == ":irc.test 001 Vex :Welcome\r\n"; }));
  EXPECT_EQ(closes, 0);
}

// Each step runs until its outcome; the closes are counted across all three, so a session
// that ends twice, or a certificate accepted once and then for good, shows.
TEST_F(Tls, each_open_uses_the_options_configured_before_it) {
  link.configure(tlsOptions(false));
  link.open("127.0.0.1", tlsServer.serverPort());
  ASSERT_TRUE(runUntil([&] { return up; }));
  link.close();
  ASSERT_TRUE(runUntil([&] { return closes == 1; }));
  EXPECT_EQ(link.fault(), LinkFault::none);

  up = false;
  link.configure(tlsOptions(true));
  link.open("127.0.0.1", tlsServer.serverPort());
  ASSERT_TRUE(runUntil([&] { return closes == 2; }));
  EXPECT_EQ(closedWith, "The certificate is self-signed, and untrusted");
  EXPECT_EQ(link.fault(), LinkFault::certificateSelfSigned);
  EXPECT_FALSE(up);

  link.configure({});
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return up && server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  link.send("hello\n");
  ASSERT_TRUE(runUntil([&] { return peer->bytesAvailable() >= 6; }));
  EXPECT_EQ(peer->readAll().toStdString(), "hello\n");  // in clear
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(link.fault(), LinkFault::none);  // a new open forgets the last one's
}

TEST_F(Tls, a_server_that_does_not_speak_tls_fails_the_handshake_and_never_connects) {
  link.configure(tlsOptions(false));
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  peer->write("NOTICE AUTH :*** Looking up your hostname\r\n");
  ASSERT_TRUE(runUntil([&] { return closes > 0; }));
  EXPECT_FALSE(closedWith.empty());
  EXPECT_EQ(link.fault(), LinkFault::tlsHandshake);
  EXPECT_FALSE(up);
  EXPECT_FALSE(link.isConnected());
}

// A plain server that waits for a line never answers the handshake; whoever gives up on it,
// the handshake is what failed.
TEST_F(Tls, a_handshake_cut_short_is_a_handshake_fault) {
  link.configure(tlsOptions(false));
  link.open("127.0.0.1", server.serverPort());
  ASSERT_TRUE(runUntil([&] { return server.hasPendingConnections(); }));
  link.abort();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(link.fault(), LinkFault::tlsHandshake);
}

TEST_F(Tls, a_host_never_reached_is_no_handshake_fault) {
  link.configure(tlsOptions(true));
  link.open("127.0.0.1", closedPort());
  ASSERT_TRUE(runUntil([&] { return closes > 0; }));
  EXPECT_EQ(closedWith, "Connection refused");
  EXPECT_EQ(link.fault(), LinkFault::none);
}

}  // namespace
}  // namespace platform
