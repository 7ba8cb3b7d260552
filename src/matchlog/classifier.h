// Parse: recognises the event in one match log line by the event table and runs the handler of
// its kind, which returns at most one announcement text.
#pragma once

#include <string>
#include <string_view>

#include "matchlog/event_table.h"

namespace matchlog {

// The line as a handler sees it: the text classified and the row that matched.
struct EventLine {
  std::string_view text;
  int rowIndex;
  const EventRow& row() const { return kEventRows[rowIndex]; }
  std::string_view pattern() const { return row().pattern; }
  std::string_view message() const { return row().message; }
};

// One handler per event kind; each returns the announcement, or the empty text for none.
class EventHandlers {
 public:
  virtual ~EventHandlers() = default;
  virtual std::string chatter(const EventLine& line) = 0;
  virtual std::string teamChatter(const EventLine& line) = 0;
  virtual std::string death(const EventLine& line) = 0;
  virtual std::string envKill(const EventLine& line) = 0;
  virtual std::string turretKill(const EventLine& line) = 0;
  virtual std::string kill(const EventLine& line) = 0;
  virtual std::string teamKill(const EventLine& line) = 0;
  virtual std::string generator(const EventLine& line) = 0;
  virtual std::string gameEntered(const EventLine& line) = 0;
  virtual std::string cDrop(const EventLine& line) = 0;
  virtual std::string matchStart(const EventLine& line) = 0;
  virtual std::string matchEnd(const EventLine& line) = 0;
  virtual std::string spawnMap(const EventLine& line) = 0;
  virtual std::string blueTaken(const EventLine& line) = 0;
  virtual std::string redTaken(const EventLine& line) = 0;
  virtual std::string blueDropped(const EventLine& line) = 0;
  virtual std::string redDropped(const EventLine& line) = 0;
  virtual std::string carrierKill(const EventLine& line) = 0;
  virtual std::string flagDefend(const EventLine& line) = 0;
  virtual std::string escortAssist(const EventLine& line) = 0;
  virtual std::string flagTouch(const EventLine& line) = 0;
  virtual std::string redFlagCaptured(const EventLine& line) = 0;
  virtual std::string blueFlagCaptured(const EventLine& line) = 0;
  virtual std::string flagReturned(const EventLine& line) = 0;
  virtual std::string teamJoin(const EventLine& line) = 0;
};

class Classifier {
 public:
  explicit Classifier(EventHandlers& handlers) : handlers_(handlers) {}

  // The announcement for one console line (without its line end), empty when there is none.
  std::string Parse(std::string_view line);

  // A diagnostic aid: while it holds text, that text is classified in place of every line.
  std::string ParseCheckString;

 private:
  std::string dispatch(const EventLine& line);

  EventHandlers& handlers_;
};

}  // namespace matchlog
