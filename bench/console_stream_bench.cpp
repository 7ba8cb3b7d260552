// Console bytes per second through the telnet layer, line assembly and Investigate, read from
// a loopback socket, against a plain read of the same bytes from the same kind of socket in
// the same run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

#include "config/app_settings.h"
#include "generated_log.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"
#include "reporting/console_pipeline.h"
#include "reporting/irc_output.h"

namespace {

// Serves the bytes to the first client and closes; returns the seconds until the reader
// reported everything read.
double serve(const std::string& bytes, const std::function<void(quint16 port)>& connect,
             const std::function<bool()>& done) {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* peer = server.nextPendingConnection();
    peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
    QObject::connect(peer, &QTcpSocket::bytesWritten, [peer] {
      if (peer->bytesToWrite() == 0) peer->disconnectFromHost();
    });
  });
  QElapsedTimer elapsed;
  elapsed.start();
  connect(server.serverPort());
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || elapsed.elapsed() > 120000) loop.quit();
  });
  poll.start(1);
  loop.exec();
  return static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
}

double plainRead(const std::string& bytes) {
  QTcpSocket socket;
  std::size_t read = 0;
  QObject::connect(&socket, &QTcpSocket::readyRead,
                   [&] { read += static_cast<std::size_t>(socket.readAll().size()); });
  return serve(
      bytes, [&](quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); },
      [&] { return read >= bytes.size(); });
}

double consolePath(const std::string& bytes) {
  platform::QtClock clock;
  platform::QtTcpLink tcp;
  platform::TelnetStream telnet(tcp);
  config::AppSettings settings;
  reporting::NoIrcOutput irc;
  reporting::ConsolePipeline pipeline(clock, telnet, irc, settings);  // past the start-up
  pipeline.connect();
  std::size_t read = 0;
  std::size_t lines = 0;
  // In place of the tail and of a session's connection: the lines and the bytes are counted.
  pipeline.dispatcher.matchLogLine = [&](std::string_view line) {
    lines += pipeline.log.classifier.Parse(line).empty() ? 0 : 1;
  };
  telnet.dataReceived = [&](std::string_view chunk) {
    read += chunk.size();
    pipeline.assembler.TelnetDataAvailable(chunk.data(), chunk.size());
  };
  const double seconds = serve(
      bytes, [&](quint16 port) { telnet.open("127.0.0.1", port); },
      [&] { return read >= bytes.size(); });
  if (lines == 0) std::fprintf(stderr, "console_stream_bench: nothing was announced\n");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bench::MatchLog log = bench::generateMatchLog(1'000'000, 0.05);
  double plain = 1e9;
  double console = 1e9;
  for (int run = 0; run < 3; ++run) {  // best of three, each in turn
    plain = std::min(plain, plainRead(log.bytes));
    console = std::min(console, consolePath(log.bytes));
  }
  const double megabytes = static_cast<double>(log.bytes.size()) / 1e6;
  std::printf("console stream: %zu lines, %.1f MB from a loopback socket; best of 3 runs\n",
              log.lineCount, megabytes);
  std::printf("plain read:                          %8.1f MB/s\n", megabytes / plain);
  std::printf("telnet + line assembly + Investigate: %8.1f MB/s  (%.0f lines/s)\n",
              megabytes / console, static_cast<double>(log.lineCount) / console);
  std::printf("ratio: %.3f of the plain read\n", plain / console);
  return 0;
}
