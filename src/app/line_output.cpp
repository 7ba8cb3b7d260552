#include "app/line_output.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "platform/escaped_text.h"
#include "platform/local_time.h"

namespace app {
namespace {

template <typename Number>
bool readNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool isJournalStream(int fd, std::string_view journalStream) {
  const std::size_t colon = journalStream.find(':');
  if (colon == std::string_view::npos) return false;
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  if (!readNumber(journalStream.substr(0, colon), device) ||
      !readNumber(journalStream.substr(colon + 1), inode)) {
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  return status.st_dev == device && status.st_ino == inode;
}

LineOutput LineOutput::forStream(std::FILE* stream, bool timestamps) {
  const char* journal = std::getenv("JOURNAL_STREAM");
  return LineOutput(stream, timestamps && !(journal && isJournalStream(::fileno(stream), journal)));
}

void LineOutput::print(std::string_view prefix, std::string_view text) {
  line_.clear();
  if (stamped_) line_.append(platform::isoLocalTime(now())).push_back(' ');
  // IRC users and the game server choose these bytes: escaped, none reaches the operator's
  // terminal as a control (our own bold and colour codes show as escapes too).
  line_.append(prefix).append(platform::escapeControlBytes(text)).push_back('\n');
  std::fwrite(line_.data(), 1, line_.size(), stream_);
  std::fflush(stream_);
}

}  // namespace app
