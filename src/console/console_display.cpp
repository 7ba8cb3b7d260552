#include "console/console_display.h"

#include <bit>

namespace console {

// Room for the capped lines, the fresh current line and status lines that Parts add between
// two line ends, rounded up to a power of two; the ring doubles if ever more are needed.
ConsoleDisplay::ConsoleDisplay() : slots_(std::bit_ceil(kLineCap + 8)), mask_(slots_.size() - 1) {}

const std::string& ConsoleDisplay::lastLine() const {
  static const std::string kNone;
  return count_ == 0 ? kNone : line(count_ - 1);
}

std::size_t ConsoleDisplay::heldBytes() const {
  const std::size_t inlineRoom = std::string().capacity();
  std::size_t bytes = 0;
  for (const std::string& text : slots_) {
    if (text.capacity() > inlineRoom) bytes += text.capacity();
  }
  return bytes;
}

void ConsoleDisplay::replaceLast(std::string_view text) {
  if (count_ == 0) return addLine(text);
  slots_[slot(count_ - 1)].assign(text);
  notify(lastLineChanged);
}

void ConsoleDisplay::addWholeLine(std::string_view text) {
  if (count_ > 0 && lastLine().empty()) {
    replaceLast(text);
  } else {
    addLine(text);
  }
  addLine({});
}

void ConsoleDisplay::grow() {
  // Unroll the ring so that the oldest line sits at slot 0, then make room.
  std::vector<std::string> grown;
  grown.reserve(slots_.size() * 2);
  for (std::size_t i = 0; i < count_; ++i) grown.push_back(std::move(slots_[slot(i)]));
  grown.resize(slots_.size() * 2);
  slots_ = std::move(grown);
  mask_ = slots_.size() - 1;
  first_ = 0;
}

}  // namespace console
