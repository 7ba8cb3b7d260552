// A bare IRC client for integration tests: it writes the lines a test gives it and keeps every
// line it receives, answering the server's PING by itself. Plain TCP or TLS (accepting a
// self-signed certificate), always to 127.0.0.1. Waits run Qt's event loop with a deadline.
#pragma once

#include <QList>
#include <QSslError>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RawIrcPeer {
 public:
  RawIrcPeer();
  RawIrcPeer(const RawIrcPeer&) = delete;
  RawIrcPeer& operator=(const RawIrcPeer&) = delete;
  ~RawIrcPeer();

  // Connects (dropping any earlier connection); true once the connection is up, or for TLS once
  // the handshake has completed.
  [[nodiscard]] bool connect(std::uint16_t port, int deadlineMs = 5000);
  [[nodiscard]] bool connectTls(std::uint16_t port, int deadlineMs = 5000);
  bool connected() const;

  // Writes one line, adding CR LF.
  void send(std::string_view line);
  // PASS (when a password is given), NICK and USER; true once the welcome (001) has come.
  [[nodiscard]] bool registerAs(const std::string& nick, const std::string& password = "",
                                int deadlineMs = 5000);
  // JOIN; true once the server has ended the channel's names list (366), false on a refusal.
  [[nodiscard]] bool join(const std::string& channel, int deadlineMs = 5000);
  // QUIT; true once the server has closed the connection.
  [[nodiscard]] bool quit(const std::string& message = "bye", int deadlineMs = 5000);
  // True once the connection has closed, whoever closed it.
  [[nodiscard]] bool waitForClosed(int deadlineMs = 5000);

  // The next received line that matches, searching from just after the line the previous wait
  // returned, or from the first line of the latest connection; nullopt if none comes within the
  // deadline or the connection closes without it.
  std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& matches,
                                     int deadlineMs = 5000);
  std::optional<std::string> waitFor(std::string_view substring, int deadlineMs = 5000);

  // Every line received and sent so far, without CR LF, in order.
  const std::vector<std::string>& lines() const { return received_; }
  const std::vector<std::string>& sentLines() const { return sent_; }
  // The TLS errors that were ignored during the handshake.
  const QList<QSslError>& ignoredSslErrors() const { return sslErrors_; }
  // The server's certificate on a TLS connection, as PEM; empty otherwise.
  std::string peerCertificatePem() const;
  // The received lines one per line and the last socket error, for failure messages.
  std::string transcript() const;

 private:
  void attach(std::unique_ptr<QTcpSocket> socket);
  void readLines();
  void answerPing(const std::string& line);

  std::unique_ptr<QTcpSocket> socket_;
  std::string pending_;
  std::vector<std::string> received_;
  std::vector<std::string> sent_;
  std::size_t nextToSearch_ = 0;
  std::string nick_;
  std::string lastError_;
  QList<QSslError> sslErrors_;
};
