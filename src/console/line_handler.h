// Where assembled console lines go: the reply dispatcher implements this.
#pragma once

#include <string_view>

namespace console {

class LineHandler {
 public:
  virtual ~LineHandler() = default;
  // One console line, without its line end.
  virtual void Investigate(std::string_view line) = 0;
  // At a chunk end while logging in, the unfinished line, which may be a prompt (the console
  // waits for input after one). Only the session's steps may take it: any other line is
  // handed over once, whole, at its end.
  virtual void InvestigatePrompt(std::string_view unfinished) { Investigate(unfinished); }
  // A line end went by, whether its line was handed over or not.
  virtual void lineEnded() {}
};

}  // namespace console
