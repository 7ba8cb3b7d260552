// The console command box: Enter sends the typed text at once and keeps it in the drop-down
// list, once, for sending again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace console {

class CommandBox {
 public:
  explicit CommandBox(std::function<void(const std::string& command)> send)
      : send_(std::move(send)) {}

  std::string text;  // what the box holds; saved as the rconcmd setting
  const std::vector<std::string>& history() const { return history_; }
  int selected() const { return selected_; }

  // Enter: false when the box is empty and the key is left to it.
  bool enter();

 private:
  std::function<void(const std::string&)> send_;
  std::vector<std::string> history_;
  int selected_ = -1;
};

}  // namespace console
