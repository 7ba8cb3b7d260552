#include "platform/qt/qt_tcp_link.h"

namespace platform {

QtTcpLink::QtTcpLink() {
  QObject::connect(&socket_, &QTcpSocket::connected, [this] {
    if (connected) connected();
  });
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
    const QByteArray bytes = socket_.readAll();
    if (dataReceived && !bytes.isEmpty()) {
      dataReceived(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
  });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
    ended(socket_.errorString().toStdString());
  });
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { ended({}); });
}

// A socket destroyed while connected still signals its end; its owner may be gone by then.
QtTcpLink::~QtTcpLink() {
  QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
}

void QtTcpLink::open(const std::string& host, std::uint16_t port) {
  socket_.abort();
  open_ = true;
  socket_.connectToHost(QString::fromStdString(host), port);
}

void QtTcpLink::close() {
  if (socket_.state() == QAbstractSocket::UnconnectedState) return ended({});
  socket_.disconnectFromHost();
}

bool QtTcpLink::isConnected() const {
  return socket_.state() == QAbstractSocket::ConnectedState;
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
