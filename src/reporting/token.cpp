/*
 * Cuts words by moving one offset along a kept copy of the text.
 */
#include "reporting/token.h"

namespace reporting {

std::size_t Token::firstNonBlank() const {
  std::size_t at = at_;
  while (at < text_.size() && isBlank(text_[at])) ++at;
  return at;
}

std::string Token::FirstToken(std::string_view text) {
  text_.assign(text);
  at_ = 0;
  return NextToken();
}

std::string Token::NextToken() {
  const std::size_t start = firstNonBlank();
  std::size_t end = start;
  while (end < text_.size() && !isBlank(text_[end])) ++end;
  at_ = end;
  return text_.substr(start, end - start);
}

std::string Token::RestOfText() const {
  // With only blanks left the start equals the size, which substr accepts and answers with an
  // empty string.
  return text_.substr(firstNonBlank());
}

}  // namespace reporting
