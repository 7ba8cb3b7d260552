#include "console/console_display.h"

namespace console {
namespace {

void notify(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

// Room for the capped lines, the fresh current line and status lines that Parts add between
// two line ends; the ring grows if ever more are needed.
ConsoleDisplay::ConsoleDisplay() : slots_(kLineCap + 8) {}

const std::string& ConsoleDisplay::lastLine() const {
  static const std::string kNone;
  return count_ == 0 ? kNone : line(count_ - 1);
}

void ConsoleDisplay::replaceLast(std::string_view text) {
  if (count_ == 0) return addLine(text);
  slots_[slot(count_ - 1)].assign(text);
  notify(lastLineChanged);
}

void ConsoleDisplay::appendToLast(std::string_view text) {
  if (count_ == 0) return addLine(text);
  if (text.empty()) return;
  slots_[slot(count_ - 1)].append(text);
  notify(lastLineChanged);
}

void ConsoleDisplay::addLine(std::string_view text) {
  if (count_ == slots_.size()) {
    // Unroll the ring so that the oldest line sits at slot 0, then make room.
    std::vector<std::string> grown;
    grown.reserve(slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) grown.push_back(std::move(slots_[slot(i)]));
    grown.resize(slots_.size() * 2);
    slots_ = std::move(grown);
    first_ = 0;
  }
  slots_[slot(count_)].assign(text);
  ++count_;
  notify(lineAdded);
}

void ConsoleDisplay::deleteFirst() {
  if (count_ == 0) return;
  first_ = (first_ + 1) % slots_.size();
  --count_;
  notify(firstLineDeleted);
}

}  // namespace console
