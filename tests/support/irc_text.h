// IRC texts for test expectations: "{B}" stands for bold (2), "{C}" for colour (3) and "{A}" for
// the CTCP delimiter (1), so that a code followed by a digit cannot be misread.
#pragma once

#include <string>
#include <string_view>

inline std::string ircText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("{B}")) {
      out += '\x02';
      i += 2;
    } else if (rest.starts_with("{C}")) {
      out += '\x03';
      i += 2;
    } else if (rest.starts_with("{A}")) {
      out += '\x01';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
