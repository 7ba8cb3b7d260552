// The IRC client against a raw server socket that floods PINGs and never reads what we send:
// the PONGs must not pile up in the link.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "event_loop.h"
#include "fake_host_lookup.h"
#include "irc/irc_client.h"
#include "irc/outgoing.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"

namespace {

TEST(IrcFloodEndToEnd, a_ping_flood_that_is_never_read_leaves_at_most_one_pong_waiting) {
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

  platform::QtClock clock;
  platform::QtTcpLink link{fakeHostLookup()};
  irc::TIRCClient client{link, clock};
  client.connectLink();
  client.Server = "127.0.0.1";
  client.Port = std::to_string(server.serverPort());
  client.SetNick("Vexbot");
  std::vector<std::string> errors;
  int disconnects = 0;
  client.OnError = [&](irc::TUser*, const std::string&, const std::string& text) {
    errors.push_back(text);
  };
  client.OnDisconnect = [&] { ++disconnects; };
  client.Connect();

  ASSERT_TRUE(runUntil([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  peer->setReadBufferSize(1);  // the server reads nothing of ours from here on
  peer->write(":irc.flood.test 001 Vexbot :Welcome\r\n");
  ASSERT_TRUE(runUntil([&] { return client.State() == irc::isRegistered; }));

  // Some 48 MB of PINGs: answered one for one, the PONGs would overrun every buffer on the way
  // and the link's cap several times over.
  QByteArray batch;
  for (int i = 0; i < 64; ++i) batch += "PING :" + QByteArray(400, 'p') + "\r\n";
  constexpr int kBatches = 1900;
  int batches = 0;
  std::size_t most = 0;
  const bool flooded = runUntil(
      [&] {
        while (batches < kBatches && peer->bytesToWrite() < 256 * 1024) {
          peer->write(batch);
          if (++batches == kBatches) peer->write("PING :last\r\n");
        }
        most = std::max(most, link.unsentBytes());
        return (batches == kBatches && peer->bytesToWrite() == 0) || disconnects > 0;
      },
      120000);
  ASSERT_TRUE(flooded);
  EXPECT_EQ(disconnects, 0);
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_LE(most, irc::kMaxLineLength);

  // Once the server reads again, the last PONG it gets answers the newest PING.
  peer->setReadBufferSize(0);
  QByteArray answers;
  ASSERT_TRUE(runUntil(
      [&] {
        answers += peer->readAll();
        if (answers.size() > 64 * 1024) answers = answers.right(1024);
        return answers.endsWith("PONG :last\r\n");
      },
      60000));
  EXPECT_EQ(disconnects, 0);
}

}  // namespace
