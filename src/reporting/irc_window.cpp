#include "reporting/irc_window.h"

namespace reporting {
namespace {

constexpr char kBold = '\x02';
constexpr char kColour = '\x03';

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips up to two digits from at; returns where it stopped.
std::size_t skipColourNumber(std::string_view text, std::size_t at) {
  for (int i = 0; i < 2 && at < text.size() && isDigit(text[at]); ++i) ++at;
  return at;
}

}  // namespace

std::string stripCodes(std::string_view text) {
  std::string out;
  stripCodesInto(out, text);
  return out;
}

void stripCodesInto(std::string& out, std::string_view text) {
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // The text up to the next code goes in one piece.
    std::size_t code = at;
    while (code < text.size() && text[code] != kBold && text[code] != kColour) ++code;
    out.append(text, at, code - at);
    if (code == text.size()) break;
    at = code + 1;
    if (text[code] == kBold) continue;
    const std::size_t foreground = skipColourNumber(text, at);
    if (foreground == at) continue;  // colour off
    at = foreground;
    if (at + 1 < text.size() && text[at] == ',' && isDigit(text[at + 1])) {
      at = skipColourNumber(text, at + 1);
    }
  }
}

IrcWindow::IrcWindow(irc::TIRCClient& client, const std::string& currentChannel)
    : client_(client), currentChannel_(currentChannel) {}

void IrcWindow::AddLine(std::string_view text) {
  // The oldest line's room takes the new one: a full window shows a line a post.
  std::string line;
  while (lines_.size() >= kMaxLines) {
    line = std::move(lines_.front());
    lines_.pop_front();
    if (firstLineDeleted) firstLineDeleted();
  }
  stripCodesInto(line, text);
  lines_.push_back(std::move(line));
  if (lineAdded) lineAdded(lines_.back());
}

bool IrcWindow::edtCommandKeyPress(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == '/') {
    slashCommand(text);
    return true;
  }
  if (currentChannel_.empty()) {
    AddLine("*** No current channel");
    return true;
  }
  // Copied: saying it may run handlers that change the current channel.
  const std::string channel = currentChannel_;
  client_.Say(channel, text);
  std::string line = "[";
  line.append(channel).append("] <").append(client_.Nick()).append("> ").append(text);
  AddLine(line);
  return true;
}

void IrcWindow::slashCommand(std::string_view text) {
  const std::string word = token_.FirstToken(text);
  if (word == "/msg") {
    const std::string target = token_.NextToken();
    const std::string message = token_.RestOfText();
    client_.Say(target, message);
    AddLine("Message to <" + target + "> " + message);
  } else if (word == "/topic") {
    const std::string channel = token_.NextToken();
    client_.ChangeTopic(channel, token_.RestOfText());
  } else if (word == "/quit") {
    const std::string reason = token_.RestOfText();
    if (quitTyped) quitTyped();
    client_.Quit(reason);
  } else {
    client_.SendLine(text.substr(1));
  }
}

}  // namespace reporting
