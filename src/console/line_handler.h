// Where assembled console lines go: the reply dispatcher implements this.
#pragma once

#include <string_view>

namespace console {

class LineHandler {
 public:
  virtual ~LineHandler() = default;
  // One console line, without its line end; or, at a chunk end, an unfinished prompt.
  virtual void Investigate(std::string_view line) = 0;
  // A line end went by, whether its line was handed over or not.
  virtual void lineEnded() {}
};

}  // namespace console
