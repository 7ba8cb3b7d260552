/*
 * Rewrites text in one pass, testing each byte first as a lone control byte, then as the start of
 * a two-byte C1 character, and copying it when neither fits.
 */
#include "platform/escaped_text.h"

namespace platform {
namespace {

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// C2 80 to C2 9F: U+0080 to U+009F.
bool startsC1(std::string_view text, std::size_t at) {
  // The length test comes before the second read, so a C2 that ends the text is copied as it is.
  return static_cast<unsigned char>(text[at]) == 0xc2 && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9f;
}

void appendEscape(std::string& out, unsigned char c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append("\\x").push_back(kDigits[c >> 4]);
  out.push_back(kDigits[c & 0xf]);
}

}  // namespace

std::string escapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (isControl(c)) {
      appendEscape(out, c);
    } else if (startsC1(text, at)) {
      appendEscape(out, c);
      // Consumes the second byte too: C2 85 becomes two escapes, and the loop resumes after it.
      appendEscape(out, static_cast<unsigned char>(text[++at]));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace platform
