#include "platform/telnet_stream.h"

#include <libtelnet.h>

#include <cstring>
#include <utility>

namespace platform {
namespace {

// No option is supported: libtelnet answers every request with WONT or DONT.
const telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

constexpr unsigned char kIac = TELNET_IAC;
constexpr std::size_t kNone = std::string_view::npos;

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
  ended_ = false;
  syntax_ = Syntax::Text;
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

// libtelnet inflates whatever follows a COMPRESS2 subnegotiation, agreed or not, and gives the
// application no say: the start is found here, and libtelnet never sees its option byte.
// Returns the option byte's position in bytes, or kNone.
std::size_t TelnetStream::compressionStart(std::string_view bytes) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  for (const char* at = begin; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    switch (syntax_) {
      case Syntax::Text: {
        // Plain text is most of the stream: skip to its next IAC.
        const void* iac = std::memchr(at, kIac, static_cast<std::size_t>(end - at));
        if (!iac) return kNone;
        at = static_cast<const char*>(iac);
        syntax_ = Syntax::AfterIac;
        break;
      }
      case Syntax::AfterIac:
        if (byte == TELNET_SB) {
          syntax_ = Syntax::AfterSb;
        } else if (byte >= TELNET_WILL && byte <= TELNET_DONT) {
          syntax_ = Syntax::AfterVerb;  // its option byte follows, whatever its value
        } else {
          syntax_ = Syntax::Text;  // a doubled IAC or a command of one byte
        }
        break;
      case Syntax::AfterVerb: syntax_ = Syntax::Text; break;
      case Syntax::AfterSb:
        if (byte == TELNET_TELOPT_COMPRESS2) return static_cast<std::size_t>(at - begin);
        // Inside a subnegotiation libtelnet reads IAC pairs as it does in text.
        syntax_ = Syntax::Text;
        break;
    }
  }
  return kNone;
}

void TelnetStream::received(std::string_view bytes) {
  if (ended_) return;
  const std::size_t compression = compressionStart(bytes);
  plain_.clear();
  telnet_recv(telnet_, bytes.data(), compression == kNone ? bytes.size() : compression);
  flush();
  if (!plain_.empty() && dataReceived) dataReceived(plain_);
  if (!failure_.empty()) {
    const std::string error = "telnet protocol error: " + failure_;
    failure_.clear();
    end(error);
  } else if (compression != kNone) {
    end(std::string(kCompressionRefused));
  }
}

void TelnetStream::end(const std::string& reason) {
  ended_ = true;
  // The link reports this end as well, at once or later, without the reason: the session
  // hears of it once.
  endReported_ = true;
  link_.close();
  if (closed) closed(reason);
}

}  // namespace platform
