// A byte stream to a host and port: the game console's telnet connection and the IRC
// connection run on it. Real links are in qt/, a fake for tests in testing/.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Link {
 public:
  virtual ~Link() = default;

  // Starts connecting; the outcome arrives as connected or closed.
  virtual void open(const std::string& host, std::uint16_t port) = 0;
  virtual void close() = 0;
  virtual bool isConnected() const = 0;
  // Bytes for the peer; dropped when not connected.
  virtual void send(std::string_view bytes) = 0;

  std::function<void()> connected;
  std::function<void(std::string_view bytes)> dataReceived;
  // The session ended; the text says why in plain words, empty for an orderly close.
  std::function<void(const std::string& errorText)> closed;
};

}  // namespace platform
