// The IRC window as a model: the lines it shows (the newest 201, with the bold and colour codes
// taken out) and its command box, where the administrator talks in the current channel or types
// IRC commands by hand. Views follow the lines through the callbacks.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "irc/irc_client.h"
#include "reporting/token.h"

namespace reporting {

// The text without bold codes and without colour codes. A colour code is "\x03" with the colour
// numbers right after it: one or two digits, then optionally a comma and one or two digits.
// Digits anywhere else stay, so "10,025" is left as it is.
std::string stripCodes(std::string_view text);
// The same, written over out.
void stripCodesInto(std::string& out, std::string_view text);

class IrcWindow {
 public:
  // Before a line is added, the oldest go while more than kMaxLines - 1 are held.
  static constexpr std::size_t kMaxLines = 201;

  // currentChannel is where the box talks; the IRC session control keeps it.
  IrcWindow(irc::TIRCClient& client, const std::string& currentChannel);

  // Adds the text, without its codes, as the last line.
  void AddLine(std::string_view text);
  // Oldest first.
  const std::deque<std::string>& lines() const { return lines_; }

  // Enter in the command box holding text. "/msg TARGET TEXT", "/topic CHANNEL TEXT" and
  // "/quit TEXT" are commands (the words as written, in small letters); any other text after
  // "/" goes to the server as it is; text without "/" is said in the current channel. False
  // when the text is empty: the key is then left to the box. After true the view empties the
  // box.
  bool edtCommandKeyPress(std::string_view text);

  std::function<void(const std::string& line)> lineAdded;  // as shown
  std::function<void()> firstLineDeleted;
  // "/quit" was typed: the user ends the session. Runs before the QUIT is sent.
  std::function<void()> quitTyped;

 private:
  void slashCommand(std::string_view text);

  irc::TIRCClient& client_;
  const std::string& currentChannel_;
  std::deque<std::string> lines_;
  Token token_;
};

}  // namespace reporting
