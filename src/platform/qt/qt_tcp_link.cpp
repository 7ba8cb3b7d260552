#include "platform/qt/qt_tcp_link.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QSslError>
#include <algorithm>
#include <utility>

namespace platform {

QtTcpLink::QtTcpLink(HostLookup lookup) : lookup_(std::move(lookup)) {
  useSocket(false);
}

// A socket destroyed while connected still signals its end; its owner may be gone by then.
QtTcpLink::~QtTcpLink() {
  QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
}

void QtTcpLink::useSocket(bool tls) {
  if (socket_ && (tls_ != nullptr) == tls) return;
  if (socket_) {
    // open() may run inside one of the old socket's own signals: it goes once they are done.
    QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
    socket_->abort();
    socket_.release()->deleteLater();
  }
  tls_ = nullptr;
  if (tls) {
    auto socket = std::make_unique<QSslSocket>();
    tls_ = socket.get();
    socket_ = std::move(socket);
  } else {
    socket_ = std::make_unique<QTcpSocket>();
  }
  wire();
}

void QtTcpLink::wire() {
  QTcpSocket* socket = socket_.get();
  socket->setReadBufferSize(kReadChunkBytes);
  // Over TLS the session starts with the handshake, so nothing goes out in clear before it.
  QObject::connect(socket, &QTcpSocket::connected, [this, socket] {
    reached_ = true;
    // Console lines and announcements are small and wanted at once: no waiting to fill a
    // segment while an earlier one is unacknowledged.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!session_.tls && connected) connected();
  });
  QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
    const QByteArray bytes = socket->readAll();
    if (dataReceived && !bytes.isEmpty()) {
      dataReceived(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
  });
  QObject::connect(
      socket, &QTcpSocket::errorOccurred,
      [this, socket](QAbstractSocket::SocketError) { ended(socket->errorString().toStdString()); });
  QObject::connect(socket, &QTcpSocket::disconnected, [this] { ended({}); });
  QObject::connect(socket, &QTcpSocket::bytesWritten, [this](qint64) { reportDrained(); });
  if (!tls_) return;
  QObject::connect(tls_, &QSslSocket::encryptedBytesWritten, [this](qint64) { reportDrained(); });
  QObject::connect(tls_, &QSslSocket::encrypted, [this] {
    encrypted_ = true;
    if (connected) connected();
  });
  // Left alone, the socket ends the handshake with the first error's text.
  QSslSocket* tls = tls_;
  QObject::connect(tls, &QSslSocket::sslErrors, [this, tls](const QList<QSslError>& errors) {
    if (!session_.verifyPeer) return tls->ignoreSslErrors();
    const bool selfSigned = std::any_of(errors.begin(), errors.end(), [](const QSslError& e) {
      return e.error() == QSslError::SelfSignedCertificate ||
             e.error() == QSslError::SelfSignedCertificateInChain;
    });
    certificateFault_ =
        selfSigned ? LinkFault::certificateSelfSigned : LinkFault::certificateRejected;
  });
}

void QtTcpLink::configure(const LinkOptions& options) {
  next_ = options;
}

void QtTcpLink::open(const std::string& host, std::uint16_t port) {
  socket_->abort();
  session_ = next_;
  open_ = true;
  reached_ = false;
  encrypted_ = false;
  certificateFault_ = LinkFault::none;
  fault_ = LinkFault::none;
  const std::uint64_t session = ++sessions_;
  // Set either way, so that an application-wide proxy never applies by surprise. The proxy
  // resolves the host name itself.
  useSocket(session_.tls && QSslSocket::supportsSsl());
  socket_->setProxy(session_.socksHost.empty()
                        ? QNetworkProxy(QNetworkProxy::NoProxy)
                        : QNetworkProxy(QNetworkProxy::Socks5Proxy,
                                        QString::fromStdString(session_.socksHost),
                                        session_.socksPort));
  if (session_.tls && !tls_) {
    // Reported from the event loop, as every other failed connect is.
    QMetaObject::invokeMethod(
        socket_.get(),
        [this, session] {
          if (session == sessions_) ended("TLS is not available: Qt found no TLS library");
        },
        Qt::QueuedConnection);
    return;
  }
  const QString name = QString::fromStdString(host);
  if (!lookup_ || !session_.socksHost.empty() || !QHostAddress(name).isNull()) {
    return connectSocket(name, port, name);
  }
  lookup_(name, &lookups_, [this, session, port, name](const QHostInfo& info) {
    if (session != sessions_ || !open_) return;  // given up, or a later session
    if (info.addresses().isEmpty()) return ended(info.errorString().toStdString());
    connectSocket(info.addresses().constFirst().toString(), port, name);
  });
}

void QtTcpLink::connectSocket(const QString& host, std::uint16_t port, const QString& peerName) {
  if (!tls_) return socket_->connectToHost(host, port);
  tls_->connectToHostEncrypted(host, port, peerName);
}

// A connect still under way is given up at once: left to the socket, it would finish first and
// report the session connected after all.
void QtTcpLink::close() {
  if (!isConnected()) return abort();
  socket_->disconnectFromHost();
}

void QtTcpLink::abort() {
  socket_->abort();
  ended({});
}

bool QtTcpLink::isConnected() const {
  return socket_->state() == QAbstractSocket::ConnectedState &&
         (!session_.tls || (tls_ && tls_->isEncrypted()));
}

void QtTcpLink::send(std::string_view bytes) {
  if (!isConnected()) return;
  if (unsentBytes() + bytes.size() > kMaxUnsentBytes) return overflowed();
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::size_t QtTcpLink::unsentBytes() const {
  qint64 unsent = socket_->bytesToWrite();
  if (tls_) unsent += tls_->encryptedBytesToWrite();
  return static_cast<std::size_t>(unsent);
}

void QtTcpLink::overflowed() {
  const std::uint64_t session = sessions_;
  open_ = false;  // the socket's own end is not the one to report
  socket_->abort();
  QMetaObject::invokeMethod(
      &lookups_,
      [this, session] {
        if (session == sessions_ && closed) closed(kSendQueueExceeded);
      },
      Qt::QueuedConnection);
}

void QtTcpLink::reportDrained() {
  if (open_ && drained && unsentBytes() == 0) drained();
}

void QtTcpLink::ended(const std::string& errorText) {
  if (!open_) return;
  open_ = false;
  // Reached but never encrypted: the handshake is what failed, whoever cut it short.
  if (session_.tls && reached_ && !encrypted_) {
    fault_ = certificateFault_ != LinkFault::none ? certificateFault_ : LinkFault::tlsHandshake;
  }
  if (closed) closed(errorText);
}

}  // namespace platform
