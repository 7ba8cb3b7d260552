// The telnet protocol over a link: option requests from the peer are refused politely and the
// plain bytes are handed on in order, one chunk for each chunk the link delivered. Commands
// sent through it have their IAC bytes escaped.
#pragma once

#include <memory>
#include <string>

#include "platform/link.h"

struct telnet_t;

namespace platform {

class TelnetStream final : public Link {
 public:
  explicit TelnetStream(Link& link);
  ~TelnetStream() override;
  TelnetStream(const TelnetStream&) = delete;
  TelnetStream& operator=(const TelnetStream&) = delete;

  void open(const std::string& host, std::uint16_t port) override { link_.open(host, port); }
  void close() override { link_.close(); }
  void abort() override { link_.abort(); }
  void configure(const LinkOptions& options) override { link_.configure(options); }
  bool isConnected() const override { return link_.isConnected(); }
  void send(std::string_view bytes) override;

 private:
  struct Events;
  void restart();
  void received(std::string_view bytes);
  void flush();

  Link& link_;
  telnet_t* telnet_ = nullptr;
  std::string plain_;     // the plain bytes of the chunk being read
  std::string outgoing_;  // protocol bytes for the peer, written together
  std::string failure_;
  bool endReported_ = false;  // the link's next word of its end is not passed on
};

}  // namespace platform
