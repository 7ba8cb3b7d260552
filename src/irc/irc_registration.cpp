// TIRCClient's registration: the first lines on a new link, the nick fallback when the server
// refuses a nick, and the SASL PLAIN login.
#include "irc/irc_client.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "irc/irc_case.h"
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

// The nicks to register with, in order: nick, altNick, then altNick (nick when there is none)
// with a digit 1 to 9 added, unless it has a space, which no digit mends; none twice, as the
// server compares them.
std::vector<std::string> nicksToTry(const std::string& nick, const std::string& altNick) {
  std::vector<std::string> nicks;
  const auto add = [&](std::string candidate) {
    if (candidate.empty()) return;
    for (const std::string& listed : nicks) {
      if (sameIgnoringCase(listed, candidate)) return;
    }
    nicks.push_back(std::move(candidate));
  };
  add(nick);
  add(altNick);
  const std::string& base = altNick.empty() ? nick : altNick;
  if (base.empty() || base.find(' ') != npos) return nicks;
  for (char digit = '1'; digit <= '9'; ++digit) add(base + digit);
  return nicks;
}

}  // namespace

void TIRCClient::linkConnected() {
  if (state_ != isConnecting) return;
  const std::uint64_t session = session_;
  serverSpoke_ = false;
  setState(isConnected);
  if (OnConnect) OnConnect();
  if (session != session_) return;

  if (!Password.empty()) sendRegistrationLine("PASS " + Password, "PASS ****");
  if (!SaslUser.empty() && !SaslPassword.empty()) {
    sasl_ = Sasl::requested;
    sendRegistrationLine("CAP REQ :sasl");
  }
  nickCandidates_ = nicksToTry(nick_, AltNick);
  nextNick_ = 0;
  nickOffered_ = false;
  nicksRefused_.clear();
  if (!takeNextNick()) return sayNickRefusals(0, {});
  if (session != session_) return;
  if (!nicksRefused_.empty()) sayNickRefusals(0, CurrentNick_);
  if (session != session_) return;
  sendRegistrationLine("NICK " + CurrentNick_);
  std::string host = LocalHostName ? LocalHostName() : std::string();
  if (host.empty()) host = "localhost";
  sendRegistrationLine("USER " + Username + ' ' + host + ' ' + Server + " :" + RealName);
}

// A nick refused during registration: the next one is tried, the refusals said on the way.
void TIRCClient::nickRefused(const std::string& refusal) {
  const std::size_t from = nicksRefused_.size();
  nicksRefused_.push_back(refusal);
  const std::uint64_t session = session_;
  const bool found = takeNextNick();
  if (session != session_) return;
  if (!found) return sayNickRefusals(0, {});
  sayNickRefusals(from, CurrentNick_);
  if (session != session_) return;
  sendRegistrationLine("NICK " + CurrentNick_);
}

// Moves on to the next nick that can be sent: one with a space would reach the server as two
// words. False when none is left.
bool TIRCClient::takeNextNick() {
  for (std::string nick = nextNickCandidate(); !nick.empty(); nick = nextNickCandidate()) {
    if (nick.find(' ') == npos) {
      CurrentNick_ = nick;
      return true;
    }
    nicksRefused_.push_back("nick '" + nick + "' has a space");
  }
  return false;
}

std::string TIRCClient::nextNickCandidate() {
  if (nextNick_ < nickCandidates_.size()) return nickCandidates_[nextNick_++];
  std::string offered;
  if (!nickOffered_ && OnNicksInUse) {
    nickOffered_ = true;
    OnNicksInUse(offered);
  }
  return offered;
}

// The refusals from the one at from on, and the nick tried next; without one the session ends.
void TIRCClient::sayNickRefusals(std::size_t from, const std::string& next) {
  std::string text;
  for (std::size_t i = from; i < nicksRefused_.size(); ++i) {
    if (!text.empty()) text += ", ";
    text += nicksRefused_[i];
  }
  if (!next.empty()) return raiseError(nullptr, {}, text + "; trying '" + next + "'");
  const std::uint64_t session = session_;
  raiseError(nullptr, {},
             "No nick left to try" + (text.empty() ? std::string(": none is set") : ": " + text));
  if (session == session_) Disconnect(true);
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
