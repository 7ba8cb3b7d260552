// The word splitter of the chat commands and the IRC window's command box: it cuts a text into
// words at blank characters (tab, line feed, carriage return and space; nothing else is blank).
// Each user keeps its own splitter, which holds the remainder of the text being split.
#pragma once

#include <string>
#include <string_view>

namespace reporting {

class Token {
 public:
  // Makes text the remainder and returns its first word.
  std::string FirstToken(std::string_view text);
  // Skips the blanks in front of the remainder and returns the word up to the next blank or the
  // end; the remainder then starts at that blank. Only blanks left: the word and the remainder
  // are both empty.
  std::string NextToken();
  // The remainder without its leading blanks; the remainder stays as it is.
  std::string RestOfText() const;

  // What is left of the text, blanks in front included.
  std::string_view Remainder() const { return std::string_view(text_).substr(at_); }

  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

 private:
  std::size_t firstNonBlank() const;

  std::string text_;
  std::size_t at_ = 0;  // where the remainder starts in text_
};

}  // namespace reporting
