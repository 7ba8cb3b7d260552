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
  EventRole role() const { return row().role; }
  int team() const { return row().team; }
};

// One handler per event kind; each returns the announcement, or the empty text for none. The
// text may live in the handlers and stays valid until the next event.
class EventHandlers {
 public:
  virtual ~EventHandlers() = default;
  virtual std::string_view chatter(const EventLine& line) = 0;
  virtual std::string_view teamChatter(const EventLine& line) = 0;
  virtual std::string_view death(const EventLine& line) = 0;
  virtual std::string_view envKill(const EventLine& line) = 0;
  virtual std::string_view turretKill(const EventLine& line) = 0;
  virtual std::string_view kill(const EventLine& line) = 0;
  virtual std::string_view teamKill(const EventLine& line) = 0;
  virtual std::string_view generator(const EventLine& line) = 0;
  virtual std::string_view gameEntered(const EventLine& line) = 0;
  virtual std::string_view cDrop(const EventLine& line) = 0;
  virtual std::string_view matchStart(const EventLine& line) = 0;
  virtual std::string_view matchEnd(const EventLine& line) = 0;
  virtual std::string_view spawnMap(const EventLine& line) = 0;
  virtual std::string_view blueTaken(const EventLine& line) = 0;
  virtual std::string_view redTaken(const EventLine& line) = 0;
  virtual std::string_view blueDropped(const EventLine& line) = 0;
  virtual std::string_view redDropped(const EventLine& line) = 0;
  virtual std::string_view carrierKill(const EventLine& line) = 0;
  virtual std::string_view flagDefend(const EventLine& line) = 0;
  virtual std::string_view escortAssist(const EventLine& line) = 0;
  virtual std::string_view flagTouch(const EventLine& line) = 0;
  virtual std::string_view redFlagCaptured(const EventLine& line) = 0;
  virtual std::string_view blueFlagCaptured(const EventLine& line) = 0;
  virtual std::string_view flagReturned(const EventLine& line) = 0;
  virtual std::string_view teamJoin(const EventLine& line) = 0;
};

class Classifier {
 public:
  explicit Classifier(EventHandlers& handlers) : handlers_(handlers) {}

  // The announcement for one console line (without its line end), empty when there is none;
  // valid until the next line is parsed.
  std::string_view Parse(std::string_view line);

  // A diagnostic aid: while it holds text, that text is classified in place of every line.
  std::string ParseCheckString;

 private:
  std::string_view dispatch(const EventLine& line);

  EventHandlers& handlers_;
};

}  // namespace matchlog
