#include "platform/qt/qt_tcp_link.h"

#include <QList>
#include <QNetworkProxy>
#include <QSslError>

namespace platform {

QtTcpLink::QtTcpLink() {
  // Over TLS the session starts with the handshake, so nothing goes out in clear before it.
  QObject::connect(&socket_, &QSslSocket::connected, [this] {
    if (!session_.tls && connected) connected();
  });
  QObject::connect(&socket_, &QSslSocket::encrypted, [this] {
    if (connected) connected();
  });
  // Left alone, the socket ends the handshake with the first error's text.
  QObject::connect(&socket_, &QSslSocket::sslErrors, [this](const QList<QSslError>&) {
    if (!session_.verifyPeer) socket_.ignoreSslErrors();
  });
  QObject::connect(&socket_, &QSslSocket::readyRead, [this] {
    const QByteArray bytes = socket_.readAll();
    if (dataReceived && !bytes.isEmpty()) {
      dataReceived(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
  });
  QObject::connect(&socket_, &QSslSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
    ended(socket_.errorString().toStdString());
  });
  QObject::connect(&socket_, &QSslSocket::disconnected, [this] { ended({}); });
}

// A socket destroyed while connected still signals its end; its owner may be gone by then.
QtTcpLink::~QtTcpLink() {
  QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
}

void QtTcpLink::configure(const LinkOptions& options) {
  next_ = options;
}

void QtTcpLink::open(const std::string& host, std::uint16_t port) {
  socket_.abort();
  session_ = next_;
  open_ = true;
  const std::uint64_t session = ++sessions_;
  // Set either way, so that an application-wide proxy never applies by surprise. The proxy
  // resolves the host name itself.
  socket_.setProxy(session_.socksHost.empty()
                       ? QNetworkProxy(QNetworkProxy::NoProxy)
                       : QNetworkProxy(QNetworkProxy::Socks5Proxy,
                                       QString::fromStdString(session_.socksHost),
                                       session_.socksPort));
  if (!session_.tls) return socket_.connectToHost(QString::fromStdString(host), port);
  if (!QSslSocket::supportsSsl()) {
    // Reported from the event loop, as every other failed connect is.
    QMetaObject::invokeMethod(
        &socket_,
        [this, session] {
          if (session == sessions_) ended("TLS is not available: Qt found no TLS library");
        },
        Qt::QueuedConnection);
    return;
  }
  socket_.connectToHostEncrypted(QString::fromStdString(host), port);
}

// A connect still under way is given up at once: left to the socket, it would finish first and
// report the session connected after all.
void QtTcpLink::close() {
  if (!isConnected()) return abort();
  socket_.disconnectFromHost();
}

void QtTcpLink::abort() {
  socket_.abort();
  ended({});
}

bool QtTcpLink::isConnected() const {
  return socket_.state() == QAbstractSocket::ConnectedState &&
         (!session_.tls || socket_.isEncrypted());
}

void QtTcpLink::send(std::string_view bytes) {
  if (!isConnected()) return;
  socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void QtTcpLink::ended(const std::string& errorText) {
  if (!open_) return;
  open_ = false;
  if (closed) closed(errorText);
}

}  // namespace platform
