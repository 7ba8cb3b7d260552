// The console display as a model: an ordered list of text lines, the last of which is the
// current line that received text is appended to. Views observe it through the callbacks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class ConsoleDisplay {
 public:
  // Lines kept at each line end; the display may hold one more, the fresh current line.
  static constexpr std::size_t kLineCap = 400;
  // A reused slot keeps at most this much room, so a burst of long lines does not raise the
  // display's memory for good.
  static constexpr std::size_t kSlotRoomKept = 4 * 1024;

  ConsoleDisplay();

  std::size_t count() const { return count_; }
  // Line 0 is the oldest. Precondition: index < count().
  const std::string& line(std::size_t index) const { return slots_[slot(index)]; }
  // The empty text when the display has no lines.
  const std::string& lastLine() const;

  void replaceLast(std::string_view text);
  // A line of the program's own, shown between lines of the console's text, which is appended
  // to the current line: it takes the place of an empty current line (else follows it), and a
  // fresh current line follows.
  void addWholeLine(std::string_view text);
  // Same as replacing the last line with itself plus text, without copying it.
  void appendToLast(std::string_view text) {
    if (count_ == 0) return addLine(text);
    if (text.empty()) return;
    slots_[slot(count_ - 1)].append(text);
    notify(lastLineChanged);
  }
  void addLine(std::string_view text) {
    if (count_ == slots_.size()) grow();
    std::string& added = slots_[slot(count_)];
    if (added.capacity() > kSlotRoomKept && text.size() <= kSlotRoomKept) [[unlikely]] {
      std::string().swap(added);
    }
    // A new current line starts empty at every line end; clearing it is cheaper than an
    // assignment of nothing.
    if (text.empty()) {
      added.clear();
    } else {
      added.assign(text);
    }
    ++count_;
    notify(lineAdded);
  }
  // The room the ring's texts hold outside the slots themselves, in bytes.
  std::size_t heldBytes() const;

  void deleteFirst() {
    if (count_ == 0) return;
    first_ = (first_ + 1) & mask_;
    --count_;
    notify(firstLineDeleted);
  }

  std::function<void()> lineAdded;        // a line was added at the end
  std::function<void()> lastLineChanged;  // the last line's text changed
  std::function<void()> firstLineDeleted;

 private:
  static void notify(const std::function<void()>& callback) {
    if (callback) callback();
  }
  // The ring's size is a power of two, so that a position wraps with a mask, not a division.
  std::size_t slot(std::size_t index) const { return (first_ + index) & mask_; }
  void grow();

  // A ring of reused strings, so a steady stream of lines allocates nothing once warm.
  std::vector<std::string> slots_;
  std::size_t mask_;  // slots_.size() - 1
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace console
