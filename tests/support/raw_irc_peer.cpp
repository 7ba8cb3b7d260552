/*
 * Plays a plain IRC client that tests drive line by line. Bytes from the socket become lines in
 * received_ as the event loop runs, and a PING is answered as soon as its line is read. The waits
 * share nextToSearch_: a match moves it past the matched line, so successive waits go through the
 * traffic in order and do not find the same line twice. attach() resets the search for a new
 * connection, while received_ and sent_ keep the whole history.
 */
#include "raw_irc_peer.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslSocket>

#include <algorithm>
#include <cctype>

#include "event_loop.h"

namespace {

// The command and parameters of a received line, the prefix dropped; enough for the few
// replies the peer itself looks at.
struct Reply {
  std::string command;
  std::vector<std::string> params;
};

// For example ":srv 433 * bob :Name in use" gives command 433 and the parameters "*", "bob" and
// "Name in use"; a leading colon marks the last parameter, which may hold spaces.
Reply readReply(std::string_view line) {
  Reply reply;
  auto nextWord = [&line]() -> std::string {
    const std::size_t space = line.find(' ');
    std::string word(line.substr(0, space));
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return word;
  };
  if (line.starts_with(':')) nextWord();
  reply.command = nextWord();
  while (!line.empty()) {
    if (line.starts_with(':')) {
      reply.params.emplace_back(line.substr(1));
      break;
    }
    reply.params.push_back(nextWord());
  }
  return reply;
}

// The casts matter because tolower() is undefined for negative char values other than EOF. Names
// of different lengths are unequal.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool isError(const Reply& reply) {
  return reply.command == "ERROR" ||
         (reply.command.size() == 3 && (reply.command[0] == '4' || reply.command[0] == '5'));
}

}  // namespace

RawIrcPeer::RawIrcPeer() = default;

RawIrcPeer::~RawIrcPeer() {
  attach(nullptr);
}

void RawIrcPeer::attach(std::unique_ptr<QTcpSocket> socket) {
  if (socket_) {
    // Handlers go first: abort() can emit signals, and in the destructor they would reach a peer
    // that is going away.
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
  }
  socket_ = std::move(socket);
  // Lines of the earlier connection stay for transcript(), but the waits must not find them.
  nextToSearch_ = received_.size();
  pending_.clear();
  lastError_.clear();
  sslErrors_.clear();
  if (!socket_) return;
  QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { readLines(); });
  QObject::connect(socket_.get(), &QTcpSocket::errorOccurred,
                   [this] { lastError_ = socket_->errorString().toStdString(); });
}

bool RawIrcPeer::connect(std::uint16_t port, int deadlineMs) {
  attach(std::make_unique<QTcpSocket>());
  socket_->connectToHost(QHostAddress::LocalHost, port);
  runUntil(
      [this] {
        return socket_->state() == QAbstractSocket::ConnectedState ||
               socket_->state() == QAbstractSocket::UnconnectedState;
      },
      deadlineMs);
  return connected();
}

bool RawIrcPeer::connectTls(std::uint16_t port, int deadlineMs) {
  if (!QSslSocket::supportsSsl()) {
    ADD_FAILURE() << "this Qt has no TLS backend (" << QSslSocket::activeBackend().toStdString()
                  << "); install Qt's OpenSSL plugin";
    return false;
  }
  auto owned = std::make_unique<QSslSocket>();
  QSslSocket* tls = owned.get();
  attach(std::move(owned));
  // The test server's certificate is self-signed: note what was wrong with it and go on.
  QObject::connect(tls, &QSslSocket::sslErrors, [this, tls](const QList<QSslError>& errors) {
    sslErrors_ += errors;
    // This has to happen inside the handler; otherwise the handshake fails once it returns.
    tls->ignoreSslErrors();
  });
  tls->connectToHostEncrypted("127.0.0.1", port);
  runUntil(
      [tls] { return tls->isEncrypted() || tls->state() == QAbstractSocket::UnconnectedState; },
      deadlineMs);
  return tls->isEncrypted() && connected();
}

bool RawIrcPeer::connected() const {
  return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// The line comes without its ending, which is added here. It is recorded in sent_ even when there
// is no socket to write to.
void RawIrcPeer::send(std::string_view line) {
  sent_.emplace_back(line);
  if (!socket_) return;
  socket_->write(line.data(), static_cast<qint64>(line.size()));
  socket_->write("\r\n", 2);
}

// PASS has to precede NICK and USER, which complete the registration. An error reply ends the wait
// too, so a refused nick or password returns false without using up the deadline.
bool RawIrcPeer::registerAs(const std::string& nick, const std::string& password, int deadlineMs) {
  nick_ = nick;
  if (!password.empty()) send("PASS " + password);
  send("NICK " + nick);
  send("USER " + nick + " 0 * :" + nick);
  const auto answer = waitFor(
      [](const std::string& line) {
        const Reply reply = readReply(line);
        return reply.command == "001" || isError(reply);
      },
      deadlineMs);
  return answer && readReply(*answer).command == "001";
}

// 366 ends the list of names that follows a successful join. Errors count only if they name the
// channel, so a late reply to something else is not taken for the answer; case is ignored, since
// the server may spell the name differently.
bool RawIrcPeer::join(const std::string& channel, int deadlineMs) {
  send("JOIN " + channel);
  const auto answer = waitFor(
      [&channel](const std::string& line) {
        const Reply reply = readReply(line);
        const bool aboutChannel = std::any_of(reply.params.begin(), reply.params.end(),
                                              [&](const auto& p) { return sameName(p, channel); });
        return (reply.command == "366" || isError(reply)) && aboutChannel;
      },
      deadlineMs);
  return answer && readReply(*answer).command == "366";
}

bool RawIrcPeer::quit(const std::string& message, int deadlineMs) {
  send("QUIT :" + message);
  return waitForClosed(deadlineMs);
}

bool RawIrcPeer::waitForClosed(int deadlineMs) {
  runUntil([this] { return !connected(); }, deadlineMs);
  return !connected();
}

std::optional<std::string> RawIrcPeer::waitFor(
    const std::function<bool(const std::string&)>& matches, int deadlineMs) {
  std::size_t scanned = nextToSearch_;
  std::optional<std::size_t> found;
  const auto scan = [&] {
    for (; !found && scanned < received_.size(); ++scanned) {
      if (matches(received_[scanned])) found = scanned;
    }
    return found.has_value();
  };
  // A closed connection brings no more lines: stop waiting once the last ones are read.
  runUntil([&] { return scan() || !connected(); }, deadlineMs);
  // Bytes may still wait in a socket that has just closed: take them in and look once more.
  readLines();
  if (!scan()) return std::nullopt;
  nextToSearch_ = *found + 1;
  return received_[*found];
}

std::optional<std::string> RawIrcPeer::waitFor(std::string_view substring, int deadlineMs) {
  const std::string wanted(substring);
  return waitFor(
      [&wanted](const std::string& line) { return line.find(wanted) != std::string::npos; },
      deadlineMs);
}

std::string RawIrcPeer::peerCertificatePem() const {
  const auto* tls = qobject_cast<const QSslSocket*>(socket_.get());
  return tls ? tls->peerCertificate().toPem().toStdString() : std::string();
}

std::string RawIrcPeer::transcript() const {
  std::string text;
  for (const std::string& line : received_) text += "<< " + line + "\n";
  if (!lastError_.empty()) text += "socket error: " + lastError_ + "\n";
  return text;
}

void RawIrcPeer::readLines() {
  if (!socket_) return;
  pending_ += socket_->readAll().toStdString();
  // A read may end in mid-line: after "PING :a\r\nPI" one line is taken and "PI" stays in pending_
  // for the rest.
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    received_.push_back(line);
    answerPing(line);
  }
}

void RawIrcPeer::answerPing(const std::string& line) {
  const Reply reply = readReply(line);
  if (reply.command == "PING") send("PONG :" + (reply.params.empty() ? "" : reply.params[0]));
}
