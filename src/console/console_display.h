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

  ConsoleDisplay();

  std::size_t count() const { return count_; }
  // Line 0 is the oldest. Precondition: index < count().
  const std::string& line(std::size_t index) const { return slots_[slot(index)]; }
  // The empty text when the display has no lines.
  const std::string& lastLine() const;

  void replaceLast(std::string_view text);
  // Same as replacing the last line with itself plus text, without copying it.
  void appendToLast(std::string_view text);
  void addLine(std::string_view text);
  void deleteFirst();

  std::function<void()> lineAdded;        // a line was added at the end
  std::function<void()> lastLineChanged;  // the last line's text changed
  std::function<void()> firstLineDeleted;

 private:
  std::size_t slot(std::size_t index) const { return (first_ + index) % slots_.size(); }

  // A ring of reused strings, so a steady stream of lines allocates nothing once warm.
  std::vector<std::string> slots_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace console
