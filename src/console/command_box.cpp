/*
 * Sends the text, then selects its history entry; a repeated command keeps its first position.
 */
#include "console/command_box.h"

#include <algorithm>

namespace console {

bool CommandBox::enter() {
  if (text.empty()) return false;
  if (send_) send_(text);
  auto known = std::find(history_.begin(), history_.end(), text);
  // insert returns the new entry's position, so known is valid below.
  if (known == history_.end()) known = history_.insert(history_.end(), text);
  selected_ = static_cast<int>(known - history_.begin());
  return true;
}

}  // namespace console
