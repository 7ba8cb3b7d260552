// TIRCClient's numeric replies: registration, away, topic and invite replies acted on, errors
// raised (a refused nick during registration tries the next), and the informational replies
// shown as a command word and a text.
#include "irc/irc_client.h"

#include <array>
#include <cstdint>

#include "irc/irc_client_internal.h"

namespace irc {
namespace {

// Informational replies shown as a command word and a text: the whole parameter text, or a
// format whose blanks are filled with the numbered parameters (1 is the reply's target).
struct SystemReply {
  int first;
  int last;
  const char* command;  // nullptr: the numeric itself
  const char* format;   // nullptr: the parameter text unchanged
  // One parameter number for each %s, in order. Unused places stay 0 and are not read; a format
  // with more than five blanks would read past the array.
  std::array<std::uint8_t, 5> params;
};

// A new row must go in at its numeric place and overlap no other, or systemReply gives up before
// reaching it.
constexpr SystemReply kSystemReplies[] = {
    {1, 4, "WELCOME", nullptr, {}},
    {200, 206, "TRACE", nullptr, {}},
    {208, 208, "TRACE", nullptr, {}},
    {211, 216, "STATS", nullptr, {}},
    {218, 218, "STATS", nullptr, {}},
    {219, 219, "STATS", "%s :%s", {2, 3}},
    {221, 221, "UMODE", "%s", {2}},
    {241, 244, "STATS", nullptr, {}},
    {251, 255, "LUSER", "%s", {2}},
    {256, 259, "ADMIN", nullptr, {}},
    {261, 261, "TRACE", nullptr, {}},
    {302, 302, "USERHOST", "%s", {2}},
    {303, 303, "ISON", "%s", {2}},
    {311, 311, "WHOIS", "%s is %s@%s %s %s", {2, 3, 4, 5, 6}},
    {312, 312, "WHOIS", "%s is using %s :%s", {2, 3, 4}},
    {313, 313, "WHOIS", "%s %s", {2, 3}},
    {314, 314, "WHOWAS", "%s was %s@%s %s %s", {2, 3, 4, 5, 6}},
    {315, 315, "WHO", "%s :%s", {2, 3}},
    {317, 317, "WHOIS", "%s has been idle %s seconds, signed on at %s", {2, 3, 4}},
    {318, 318, "WHOIS", "%s :%s", {2, 3}},
    {319, 319, "WHOIS", "%s is on %s", {2, 3}},
    {321, 321, "LIST", "Start of LIST", {}},
    {322, 322, "LIST", "%s %s %s", {2, 3, 4}},
    {323, 323, "LIST", "%s", {2}},
    {329, 329, nullptr, nullptr, {}},
    {342, 342, "SUMMON", "%s has been summoned", {2}},
    {351, 351, "VERSION", "%s %s :%s", {2, 3, 4}},
    {352, 352, "WHO", "%s", {2}},
    {353, 353, "NAMES", "%s :%s", {3, 4}},
    {364, 364, "LINKS", "%s %s :%s", {2, 3, 4}},
    {365, 365, "LINKS", "%s :%s", {2, 3}},
    {366, 366, "NAMES", "%s :%s", {2, 3}},
    {367, 367, "BANS", "%s %s", {2, 3}},
    {368, 368, "BANS", "%s :%s", {2, 3}},
    {369, 369, "WHOWAS", "%s :%s", {2, 3}},
    {371, 371, "INFO", "%s", {2}},
    {372, 372, "MOTD", "%s", {2}},
    {374, 374, "INFO", "%s", {2}},
    {375, 376, "MOTD", "%s", {2}},
    {381, 381, "OPER", "%s", {2}},
    {382, 382, "REHASH", "%s :%s", {2, 3}},
    {391, 391, "TIME", "%s :%s", {2, 3}},
    {392, 395, "USERS", "%s", {2}},
};

// Both ends of a row belong to it. 207 lies above the row 200 to 206 and below the one at 208, so
// it gives null, as does a number past the last row.
const SystemReply* systemReply(int number) {
  for (const SystemReply& reply : kSystemReplies) {
    if (number < reply.first) return nullptr;  // the rows are in order
    if (number <= reply.last) return &reply;
  }
  return nullptr;
}

}  // namespace

// A case that returns is finished; one that breaks goes on to the table and is shown as well, so 1
// both registers us and appears as WELCOME.
void TIRCClient::dispatchNumeric(TUser& sender, int number) {
  switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
      Server = prefixAddress_;
      sasl_ = Sasl::finished;  // a server without SASL registers us all the same
      setState(isRegistered);
      break;
    case 375: setState(isRegistered); break;
    case 301: {
      // Add files a record for a nick not known yet, so the message has a place and the handler a
      // user. The empty address leaves a known user's address as it is.
      const Hold away(*this, users_.Add(p(2), {}));
      away.user().Message = p(3);
      if (OnAway) OnAway(&away.user());
      return;
    }
    case 305:
      away_ = false;
      if (OnUnAway) OnUnAway();
      return;
    case 306:
      away_ = true;
      if (OnNowAway) OnNowAway();
      return;
    // The reply's target comes first here, so the channel is parameter 2, the letters 3 and the
    // arguments start at 4. The result is dropped: this reply raises no OnChannelModeChanged.
    case 324: channelModeWalk(2); return;
    case 331:
      if (TChannel* channel = channels_.Find(p(2))) {
        channel->SetTopicText({});
        // Setting the topic may have led to the channel's removal, so the event gets the pointer
        // only while the name still finds it.
        if (OnNoTopic && channels_.Find(p(2)) == channel) OnNoTopic(channel);
      }
      return;
    case 332:
      if (TChannel* channel = channels_.Find(p(2))) {
        channel->SetTopicText(p(3));
        if (OnTopic && channels_.Find(p(2)) == channel) OnTopic(&sender, channel);
      }
      return;
    case 341:
      if (OnInviting) OnInviting(p(3), p(2));
      return;
    default: break;
  }
  if (number >= 401 && number <= 502) {
    const std::uint64_t session = session_;
    raiseError(&sender, message_.command, message_.paramText);
    // Only a nick refused before registration tries the next one; later a 433 is just an error.
    // The session test stops a handler's reconnect from being answered with a NICK meant for the
    // old link.
    if (state_ != isConnected || session != session_) return;
    const std::string nick = "nick '" + CurrentNick_ + "' ";
    if (number == 433) nickRefused(nick + "is in use (433)");
    if (number == 437) nickRefused(nick + "is not available now (437)");
    if (number == 432) {
      const std::string& why = p(3);
      nickRefused(nick + "is not allowed (432" + (why.empty() ? "" : ": " + why) + ")");
    }
    return;
  }
  // These numbers have no row in the table, so without this branch they would end as unknown
  // commands.
  if (number >= kSaslFirst && number <= kSaslLast) return onSaslReply(sender, number);

  const SystemReply* reply = systemReply(number);
  if (!reply) {
    if (OnUnknownCommand) OnUnknownCommand(&sender, message_.command, message_.paramText);
    return;
  }
  // Taken before OnSystem: if its handler reconnects, the names of a 353 belong to channels that
  // are gone and are not walked.
  const std::uint64_t directory = directory_;
  if (OnSystem) {
    std::string content;
    if (!reply->format) {
      content = message_.paramText;
    } else {
      std::size_t next = 0;
      for (const char* c = reply->format; *c != '\0'; ++c) {
        // Reading c[1] stays inside the string, as the terminating zero follows the last
        // character. For 319 the blanks take parameters 2 and 3: "bob" and "#a" give "bob is on
        // #a".
        if (c[0] == '%' && c[1] == 's') {
          content += p(reply->params[next++]);
          ++c;
        } else {
          content += *c;
        }
      }
    }
    OnSystem(&sender, reply->command ? reply->command : message_.command, content);
  }
  // The names are walked whether or not OnSystem is set.
  if (number == 353 && directory == directory_) namesWalk();
}

// --- replies ---

void TIRCClient::system(TUser& sender, const char* command, const std::string& content) {
  // Raises the same event as the table's replies, for the texts of the CAP and SASL steps.
  if (OnSystem) OnSystem(&sender, command, content);
}

}  // namespace irc
