// Text from peers made safe for a terminal or a one-line record: control bytes shown as
// "\xHH" escapes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every C0 control byte (CR, LF, NUL, ESC, the IRC bold and colour codes ...), DEL and the
// UTF-8 form of a C1 control (which some terminals obey as ESC sequences) written as "\xHH",
// lower-case; every other byte as it is.
std::string escapeControlBytes(std::string_view text);

}  // namespace platform
