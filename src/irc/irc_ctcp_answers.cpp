// TIRCClient's side of CTCP: queries answered with the texts of Replies, at most once an
// interval for each sender, and CTCP replies handed to the owner.
#include "irc/irc_client.h"

#include <cstdint>
#include <optional>

#include "irc/ctcp.h"
#include "irc/irc_case.h"

namespace irc {

// --- CTCP ---

void TIRCClient::ctcpQuery(TUser& sender) {
  const std::optional<CtcpText> ctcp = parseCtcp(p(2));
  if (!ctcp) return;
  TChannel* channel = channels_.Find(p(1));
  const std::string& command = ctcp->command;
  if (command == "ACTION") {
    if (OnAction) OnAction(&sender, channel, ctcp->args);
    return;
  }
  if (command == "DCC") return;
  bool suppress = false;
  const std::uint64_t session = session_;
  if (OnCTCPQuery) OnCTCPQuery(&sender, channel, command, ctcp->args, suppress);
  if (suppress || session != session_) return;

  std::optional<std::string> answer;
  if (command == "PING") {
    answer = ctcp->args;
  } else if (command == "FINGER") {
    answer = Replies.Finger;
  } else if (command == "USERINFO") {
    answer = Replies.UserInfo;
  } else if (command == "VERSION") {
    answer = Replies.Version;
  } else if (command == "CLIENTINFO") {
    answer = Replies.ClientInfo;
  } else if (command == "TIME") {
    answer = "Local time is " + (LocalTimeText ? LocalTimeText() : std::string());
  }
  if (answer && mayAnswerCtcp(message_.nick)) CTCPReply(message_.nick, command, *answer);
}

void TIRCClient::ctcpAnswer(TUser& sender) {
  const std::optional<CtcpText> ctcp = parseCtcp(p(2));
  if (!ctcp || ctcp->command == "DCC") return;
  if (OnCTCPReply) OnCTCPReply(&sender, channels_.Find(p(1)), ctcp->command, ctcp->args);
}

// Answers cost us lines of the flood guard; a sender who asks again and again gets one answer
// per interval. Nicks differing in letter case are one sender.
bool TIRCClient::mayAnswerCtcp(std::string_view nick) {
  std::string sender(nick);
  for (char& c : sender) c = static_cast<char>(foldCase(c));
  const std::int64_t now = clock_.nowMs();
  if (ctcpAnswered_.full(sender, now)) return false;
  ctcpAnswered_.add(sender, now);
  return true;
}

}  // namespace irc
