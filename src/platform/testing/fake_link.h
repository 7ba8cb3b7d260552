// A link for tests: records what was sent and lets the test play the peer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/link.h"

namespace platform {

class FakeLink final : public Link {
 public:
  void open(const std::string& host, std::uint16_t port) override {
    openedHost = host;
    openedPort = port;
    ++opens;
  }
  void close() override {
    ++closes;
    up_ = false;
  }
  void abort() override {
    ++aborts;
    up_ = false;
    if (reportsAbort && closed) closed({});
  }
  void configure(const LinkOptions& given) override { options = given; }
  bool isConnected() const override { return up_; }
  void send(std::string_view bytes) override {
    if (up_) sent.emplace_back(bytes);
  }
  std::size_t unsentBytes() const override { return unsent; }
  LinkFault fault() const override { return failure; }

  // The peer's side.
  void accept() {
    up_ = true;
    if (connected) connected();
  }
  void receive(std::string_view bytes) {
    if (dataReceived) dataReceived(bytes);
  }
  // The network takes what the link held.
  void drain() {
    unsent = 0;
    if (drained) drained();
  }
  void drop(const std::string& errorText) {
    up_ = false;
    if (closed) closed(errorText);
  }

  std::vector<std::string> sent;
  std::string openedHost;
  std::uint16_t openedPort = 0;
  int opens = 0;
  int closes = 0;
  int aborts = 0;
  std::size_t unsent = 0;     // what the link reports it holds; the test sets it
  bool reportsAbort = false;  // abort reports the end at once, as the TCP link does
  LinkFault failure = LinkFault::none;  // what fault() reports; the test sets it
  LinkOptions options;

 private:
  bool up_ = false;
};

}  // namespace platform
