#include "platform/telnet_stream.h"

#include <libtelnet.h>

#include <utility>

namespace platform {
namespace {

// No option is supported: libtelnet answers every request with WONT or DONT.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

}  // namespace

struct TelnetStream::Events {
  static void handle(telnet_t*, telnet_event_t* event, void* self) {
    auto& stream = *static_cast<TelnetStream*>(self);
    switch (event->type) {
      case TELNET_EV_DATA: stream.plain_.append(event->data.buffer, event->data.size); break;
      case TELNET_EV_SEND: stream.outgoing_.append(event->data.buffer, event->data.size); break;
      case TELNET_EV_ERROR: stream.failure_ = event->error.msg; break;
      default: break;
    }
  }
};

TelnetStream::TelnetStream(Link& link) : link_(link) {
  restart();
  link_.connected = [this] {
    restart();  // a new connection starts with no negotiation state
    if (connected) connected();
  };
  link_.dataReceived = [this](std::string_view bytes) { received(bytes); };
  link_.closed = [this](const std::string& errorText) {
    // A session ended for a protocol error was reported already, with that reason.
    if (std::exchange(endReported_, false)) return;
    if (closed) closed(errorText);
  };
}

TelnetStream::~TelnetStream() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetStream::restart() {
  if (telnet_) telnet_free(telnet_);
  telnet_ = telnet_init(kNoOptions, &Events::handle, 0, this);
  endReported_ = false;
}

void TelnetStream::send(std::string_view bytes) {
  if (!link_.isConnected()) return;
  telnet_send(telnet_, bytes.data(), bytes.size());
  flush();
}

// libtelnet hands its output over in pieces; the peer gets each command, or each answer to
// a chunk's requests, in one write.
void TelnetStream::flush() {
  if (outgoing_.empty()) return;
  const std::string bytes = std::move(outgoing_);
  outgoing_.clear();
  link_.send(bytes);
}

void TelnetStream::received(std::string_view bytes) {
  plain_.clear();
  telnet_recv(telnet_, bytes.data(), bytes.size());
  flush();
  if (!plain_.empty() && dataReceived) dataReceived(plain_);
  if (!failure_.empty()) {
    const std::string error = "telnet protocol error: " + failure_;
    failure_.clear();
    // The link reports this end as well, at once or later, without the reason: the session
    // hears of it once.
    endReported_ = true;
    link_.close();
    if (closed) closed(error);
  }
}

}  // namespace platform
