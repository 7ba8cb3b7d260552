// A link over a TCP socket on Qt's event loop.
#pragma once

#include <QTcpSocket>

#include "platform/link.h"

namespace platform {

class QtTcpLink final : public Link {
 public:
  QtTcpLink();
  ~QtTcpLink() override;

  void open(const std::string& host, std::uint16_t port) override;
  void close() override;
  bool isConnected() const override;
  void send(std::string_view bytes) override;

 private:
  // Reports the end of the session once, whichever of Qt's signals comes first.
  void ended(const std::string& errorText);

  QTcpSocket socket_;
  bool open_ = false;
};

}  // namespace platform
