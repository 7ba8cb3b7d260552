// TIRCClient's registration: the first lines on a new link, the nick fallback when the server
// refuses a nick, and the SASL PLAIN login.
#include "irc/irc_client.h"

#include <algorithm>
#include <cstdint>

#include "irc/irc_client_internal.h"

namespace irc {
namespace {

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group <<= 8;
      if (j < count) group |= static_cast<unsigned char>(bytes[i + j]);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += j <= count ? kDigits[(group >> (18 - 6 * j)) & 0x3f] : '=';
    }
  }
  return out;
}

// The protocol's limit for one AUTHENTICATE payload line.
constexpr std::size_t kSaslChunk = 400;

}  // namespace

void TIRCClient::linkConnected() {
  if (state_ != isConnecting) return;
  const std::uint64_t session = session_;
  setState(isConnected);
  if (OnConnect) OnConnect();
  if (session != session_) return;

  if (!Password.empty()) sendRegistrationLine("PASS " + Password, "PASS ****");
  if (!SaslUser.empty() && !SaslPassword.empty()) {
    sasl_ = Sasl::requested;
    sendRegistrationLine("CAP REQ :sasl");
  }
  sendRegistrationLine("NICK " + CurrentNick_);
  std::string host = LocalHostName ? LocalHostName() : std::string();
  if (host.empty()) host = "localhost";
  sendRegistrationLine("USER " + Username + ' ' + host + ' ' + Server + " :" + RealName);
}

// The nick fallback during registration: Nick, then AltNick; when the two are the same, AltNick
// with a digit 1 to 9 appended. After that the owner may offer one more, or the session ends.
void TIRCClient::nickRefused() {
  std::string next = CurrentNick_;
  if (nick_ != AltNick) {
    if (CurrentNick_ == nick_) {
      next = AltNick;
    } else if (CurrentNick_ == AltNick) {
      if (OnNicksInUse) {
        OnNicksInUse(next);
      } else {
        next.clear();
      }
    }
  } else {
    const std::string_view current = CurrentNick_;
    const bool isAlt = current == AltNick;
    const bool isNumbered = current.size() == AltNick.size() + 1 && current.starts_with(AltNick) &&
                            current.back() >= '1' && current.back() <= '9';
    if (isAlt) {
      next = AltNick + '1';
    } else if (isNumbered && current.back() < '9') {
      next = AltNick + static_cast<char>(current.back() + 1);
    } else if (isNumbered) {
      if (OnNicksInUse) {
        OnNicksInUse(next);
      } else {
        next.clear();
      }
    }
  }
  CurrentNick_ = next;
  if (!CurrentNick_.empty()) {
    sendRegistrationLine("NICK " + CurrentNick_);
  } else {
    Disconnect(true);
  }
}

// --- SASL ---

void TIRCClient::onCap(TUser& sender) {
  system(sender, "CAP", message_.paramText);
  if (sasl_ != Sasl::requested) return;
  const std::string& subcommand = p(2);
  if (subcommand == "ACK") {
    sasl_ = Sasl::authenticating;
    sendRegistrationLine("AUTHENTICATE PLAIN");
  } else if (subcommand == "NAK") {
    raiseError(nullptr, {}, "The server offers no SASL: not logged in as " + SaslUser);
    finishSasl();
  }
}

void TIRCClient::onAuthenticate() {
  if (sasl_ != Sasl::authenticating || p(1) != "+") return;
  std::string credentials;
  credentials.reserve(SaslUser.size() * 2 + SaslPassword.size() + 2);
  credentials += SaslUser;
  credentials += '\0';
  credentials += SaslUser;
  credentials += '\0';
  credentials += SaslPassword;
  const std::string payload = base64(credentials);
  for (std::size_t at = 0; at < payload.size(); at += kSaslChunk) {
    sendRegistrationLine("AUTHENTICATE " + payload.substr(at, kSaslChunk), "AUTHENTICATE ****");
  }
  // A payload that fills its last line is ended by an empty one.
  if (payload.size() % kSaslChunk == 0) sendRegistrationLine("AUTHENTICATE +");
}

void TIRCClient::onSaslReply(TUser& sender, int number) {
  const std::string& text = message_.params.empty() ? message_.paramText : message_.params.back();
  const bool failed = number != 900 && number != 901 && number != kSaslSuccess && number != 908;
  if (failed) {
    raiseError(&sender, message_.command, message_.paramText);
  } else {
    system(sender, "SASL", text);
  }
  if (number == 900 || number == 901 || number == 908) return;
  finishSasl();
}

void TIRCClient::finishSasl() {
  if (sasl_ != Sasl::requested && sasl_ != Sasl::authenticating) return;
  sasl_ = Sasl::finished;
  sendRegistrationLine("CAP END");
}

}  // namespace irc
