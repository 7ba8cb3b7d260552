// A byte stream to a host and port: the game console's telnet connection and the IRC
// connection run on it. Real links are in qt/, a fake for tests in testing/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// How a link reaches its peer. Links that cannot do something asked for end the session with
// a text that says so.
struct LinkOptions {
  bool tls = false;
  bool verifyPeer = true;  // false accepts a certificate that fails the checks (self-signed)
  std::string socksHost{};  // empty: no proxy
  std::uint16_t socksPort = 0;

  bool operator==(const LinkOptions&) const = default;
};

// What ended a session, where a setting of the user's may be the cause.
enum class LinkFault : std::uint8_t {
  none,
  tlsHandshake,           // the host was reached, but the TLS handshake failed or was cut short
  certificateSelfSigned,  // the handshake refused the server's self-signed certificate
  certificateRejected,    // it refused the certificate for another reason
};

class Link {
 public:
  virtual ~Link() = default;

  // Starts connecting; the outcome arrives as connected or closed.
  virtual void open(const std::string& host, std::uint16_t port) = 0;
  // Ends the session after the bytes already sent.
  virtual void close() = 0;
  // Ends the session at once; what is not yet sent is lost.
  virtual void abort() { close(); }
  // For the next open.
  virtual void configure(const LinkOptions& options) { (void)options; }
  virtual bool isConnected() const = 0;
  // Bytes for the peer; dropped when not connected. A link that holds kMaxUnsentBytes it
  // could not write yet and is given more ends the session with kSendQueueExceeded: a peer
  // that stops reading must not make us hold everything we would tell it.
  virtual void send(std::string_view bytes) = 0;
  // Bytes given to send that the link still holds, not yet handed to the network.
  virtual std::size_t unsentBytes() const { return 0; }
  // What ended the last session, from its end until the next open.
  virtual LinkFault fault() const { return LinkFault::none; }

  static constexpr std::size_t kMaxUnsentBytes = 1024 * 1024;
  static constexpr const char* kSendQueueExceeded = "send queue exceeded";

  std::function<void()> connected;
  std::function<void(std::string_view bytes)> dataReceived;
  // Everything given to send has left the link: unsentBytes() is 0 again.
  std::function<void()> drained;
  // The session ended; the text says why in plain words, empty for an orderly close.
  std::function<void(const std::string& errorText)> closed;
};

}  // namespace platform
