// A link over a TCP socket on Qt's event loop, optionally through a SOCKS5 proxy and optionally
// over TLS.
#pragma once

#include <QSslSocket>
#include <QTcpSocket>
#include <cstdint>
#include <memory>

#include "platform/link.h"

namespace platform {

class QtTcpLink final : public Link {
 public:
  QtTcpLink();
  ~QtTcpLink() override;

  void configure(const LinkOptions& options) override;
  void open(const std::string& host, std::uint16_t port) override;
  void close() override;
  void abort() override;
  // With TLS, only once the handshake is done.
  bool isConnected() const override;
  void send(std::string_view bytes) override;

 private:
  // Reports the end of the session once, whichever of Qt's signals comes first.
  void ended(const std::string& errorText);
  // A plain socket, or one that can do TLS: the TLS library costs several megabytes of
  // memory, so it is loaded only for a session that asks for it.
  void useSocket(bool tls);
  void wire();

  std::unique_ptr<QTcpSocket> socket_;
  QSslSocket* tls_ = nullptr;   // socket_, when it is the TLS kind
  LinkOptions next_;            // for the next open
  LinkOptions session_;         // what the current session was opened with
  std::uint64_t sessions_ = 0;  // opens so far; tells a late event of an old session
  bool open_ = false;
};

}  // namespace platform
