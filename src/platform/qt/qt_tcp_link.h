// A link over a TCP socket on Qt's event loop, optionally through a SOCKS5 proxy and optionally
// over TLS.
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/link.h"

namespace platform {

// Finds the addresses of a host name. The answer comes from the event loop, never from inside
// the call, and never once context is gone.
using HostLookup = std::function<void(const QString& host, QObject* context,
                                      std::function<void(const QHostInfo& info)> answered)>;

class QtTcpLink final : public Link {
 public:
  // What the socket takes from the system at a time. Left unbounded, a peer that floods reads
  // into buffers of many megabytes, which the allocator keeps after the flood.
  static constexpr qint64 kReadChunkBytes = 64 * 1024;

  // Without a lookup, the socket looks the name up itself as it connects. A link through a
  // proxy never looks a name up: the proxy does.
  explicit QtTcpLink(HostLookup lookup = {});
  ~QtTcpLink() override;

  void configure(const LinkOptions& options) override;
  void open(const std::string& host, std::uint16_t port) override;
  void close() override;
  void abort() override;
  // With TLS, only once the handshake is done.
  bool isConnected() const override;
  void send(std::string_view bytes) override;
  // With TLS, the clear bytes not yet encrypted and the encrypted ones not yet written.
  std::size_t unsentBytes() const override;
  LinkFault fault() const override { return fault_; }

 private:
  // Reports the end of the session once, whichever of Qt's signals comes first.
  void ended(const std::string& errorText);
  // The peer stopped reading and the unsent bytes reached their cap: they are dropped at once
  // and the end is reported from the event loop, as a failed write would be.
  void overflowed();
  void reportDrained();
  // A plain socket, or one that can do TLS: the TLS library costs several megabytes of
  // memory, so it is loaded only for a session that asks for it.
  void useSocket(bool tls);
  void wire();
  // The host's address is known, or left to the socket or the proxy; peerName is the name a
  // TLS certificate must carry.
  void connectSocket(const QString& host, std::uint16_t port, const QString& peerName);

  HostLookup lookup_;
  QObject lookups_;  // the context of lookups under way: none answers once the link is gone

  std::unique_ptr<QTcpSocket> socket_;
  QSslSocket* tls_ = nullptr;   // socket_, when it is the TLS kind
  LinkOptions next_;            // for the next open
  LinkOptions session_;         // what the current session was opened with
  std::uint64_t sessions_ = 0;  // opens so far; tells a late event of an old session
  bool open_ = false;
  // The session's TCP connection came up, its TLS handshake was done, and what the handshake
  // found wrong with the certificate.
  bool reached_ = false;
  bool encrypted_ = false;
  LinkFault certificateFault_ = LinkFault::none;
  LinkFault fault_ = LinkFault::none;
};

}  // namespace platform
