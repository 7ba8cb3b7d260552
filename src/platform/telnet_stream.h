// The telnet protocol over a link: option requests from the peer are refused politely and the
// plain bytes are handed on in order, one chunk for each chunk the link delivered. Commands
// sent through it have their IAC bytes escaped. A peer that starts compressing, which was never
// agreed, has its session ended before a byte is inflated.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/link.h"

struct telnet_t;

namespace platform {

class TelnetStream final : public Link {
 public:
  static constexpr std::string_view kCompressionRefused =
      "The game server started compressed data that was never agreed; closing the session";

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
  std::size_t compressionStart(std::string_view bytes);
  void end(const std::string& reason);

  // Where the peer's bytes stand in the telnet syntax, as far as a start of compression
  // (IAC SB COMPRESS2) needs; kept from one chunk to the next.
  enum class Syntax : unsigned char { Text, AfterIac, AfterVerb, AfterSb };

  Link& link_;
  telnet_t* telnet_ = nullptr;
  std::string plain_;     // the plain bytes of the chunk being read
  std::string outgoing_;  // protocol bytes for the peer, written together
  std::string failure_;
  bool endReported_ = false;  // the link's next word of its end is not passed on
  bool ended_ = false;        // bytes that come after we ended the session are not read
  Syntax syntax_ = Syntax::Text;
};

}  // namespace platform
