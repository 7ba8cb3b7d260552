// The last step of every console line: a match log line goes to the classifier, and its
// announcement to the channel, short ones joined into longer lines as the "Min chars / line"
// setting asks. A score change also renews the topic and says the score with sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/app_settings.h"
#include "matchlog/match_log.h"
#include "platform/clock.h"
#include "reporting/announcer.h"

namespace reporting {

// Whether a console line holds a marker of the match log anywhere.
bool holdsMatchLogMarker(std::string_view line);

// Whether a console line is a match log line; most of them start with "LOG:".
inline bool isMatchLogLine(std::string_view line) {
  return line.starts_with("LOG:") || holdsMatchLogMarker(line);
}

class MatchLogTail {
 public:
  // A joined announcement that waits this long without a further one goes out alone.
  static constexpr int kPendingFlushMs = 10000;

  MatchLogTail(platform::Clock& clock, matchlog::MatchLog& log, Announcer& announcer,
               const config::AppSettings& settings);

  // One console line that no earlier step consumed.
  void handle(std::string_view line);
  // Posts the announcement that waits to be joined, if one does: at the end of a console
  // session, and kPendingFlushMs after the last announcement.
  void flushPending();

  // Announcements waiting to be joined with the next.
  std::string PendingAnnouncement;

  // The joining state for the status bar: "<waiting length>/<min chars setting>".
  std::function<void(const std::string& text)> joinStatusChanged;

 private:
  void post(std::string_view text, irc::Announcement kind = irc::kOrdinaryAnnouncement);
  // The rarer steps of a line have functions of their own, so that the common one is short.
  void scoreChanged(std::string_view announcement);
  void reportJoinStatus();
  void join(std::string_view announcement);

  matchlog::MatchLog& log_;
  Announcer& announcer_;
  const config::AppSettings& settings_;
  std::unique_ptr<platform::Timer> flushTimer_;
  std::string minCharsText_ = "0";
  std::int32_t minChars_ = 0;
};

}  // namespace reporting
