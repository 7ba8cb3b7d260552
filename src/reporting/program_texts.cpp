/*
 * Joins the shared name constants into window captions and IRC texts, building a new string at
 * each call. The captions nest: the joined caption extends the connected one, which extends the
 * full name.
 */
#include "reporting/program_texts.h"

namespace reporting {
namespace {

// "Vexmoor Build 0524 CREDIT"
std::string fullName() {
  std::string text(kTitle);
  text.append(" ").append(kBuild).append(" ").append(kCredit);
  return text;
}

}  // namespace

std::string startupCaption() {
  return fullName() + " - not connected";
}

std::string connectedCaption(std::string_view server) {
  return fullName().append(" - ").append(server);
}

std::string joinedCaption(std::string_view server, std::string_view channel) {
  // Server "alpha" and channel "#t2" give the full name followed by " - alpha (#t2)".
  return connectedCaption(server).append(" (").append(channel).append(")");
}

std::string disconnectedCaption() {
  std::string text(kTitle);
  return text.append(" ").append(kCredit).append(" - not connected");
}

std::string ctcpReplyText() {
  std::string text = fullName();
  if (!kHomepage.empty()) text.append(" ").append(kHomepage);
  return text;
}

std::string realName() {
  std::string text(kTitle);
  return text.append(" ").append(kBuild);
}

std::string quitMessage() {
  if (!kHomepage.empty()) return std::string(kHomepage);
  std::string text(kTitle);
  return text.append(" ").append(kVersion);
}

}  // namespace reporting
