#include "platform/qt/qt_tcp_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>

#include <string>

#include "event_loop.h"

namespace platform {
namespace {

struct Loopback : testing::Test {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  QTcpServer server;
  QtTcpLink link;
  std::string received;
  std::string closedWith = "-";
  bool up = false;

  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    link.connected = [this] { up = true; };
    link.dataReceived = [this](std::string_view bytes) { received.append(bytes); };
    link.closed = [this](const std::string& error) { closedWith = error; };
  }
};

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
  ASSERT_TRUE(runUntil([&] { return closedWith != "-"; }, 20000));
  EXPECT_FALSE(closedWith.empty());
}

}  // namespace
}  // namespace platform
