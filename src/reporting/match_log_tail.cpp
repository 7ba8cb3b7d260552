/*
 * Turns console lines into channel posts. handle drops lines without a marker or an announcement,
 * then sends the rest to scoreChanged, which posts at once, or to join, which may hold text back
 * in PendingAnnouncement. That string is the shared state: whatever changes it must keep the order
 * of announcements, and the flush timer runs only for text waiting in it.
 */
#include "reporting/match_log_tail.h"

#include "platform/whole_number.h"

namespace reporting {

// A plain, case-sensitive search, so a marker inside a longer word counts too: "RESTART" passes by
// "START".
bool holdsMatchLogMarker(std::string_view line) {
  for (std::string_view marker : {"LOG:", "CADD:", "CDROP:", "START", "LOADING"}) {
    if (line.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

MatchLogTail::MatchLogTail(platform::Clock& clock, matchlog::MatchLog& log, Announcer& announcer,
                           const config::AppSettings& settings)
    : log_(log), announcer_(announcer), settings_(settings), flushTimer_(clock.createTimer()) {
  flushTimer_->setInterval(kPendingFlushMs);
  flushTimer_->setTickHandler([this] { flushPending(); });
}

void MatchLogTail::post(std::string_view text, irc::Announcement kind) {
  announcer_.PostLine(announcer_.CurrentChannel, text, kind);
}

void MatchLogTail::flushPending() {
  // Stopped on a direct call too, so that no tick is left over for text already posted.
  flushTimer_->stop();
  if (PendingAnnouncement.empty()) return;
  post(PendingAnnouncement);
  PendingAnnouncement.clear();
  if (joinStatusChanged) reportJoinStatus();
}

void MatchLogTail::handle(std::string_view line) {
  if (!isMatchLogLine(line)) return;
  const std::string_view announcement = log_.classifier.Parse(line);
  if (announcement.empty()) return;
  // Taken before join or scoreChanged can empty the string, to tell below whether the timer may be
  // running.
  const bool waited = !PendingAnnouncement.empty();
  if (log_.match.ScoreChanged) {
    scoreChanged(announcement);
  } else {
    join(announcement);
  }
  // Restarted by each announcement while one waits, so that it runs from the last; left alone
  // when nothing waits, which is every line at the default "Min chars / line" of 0.
  if (!PendingAnnouncement.empty()) {
    flushTimer_->restart();
  } else if (waited) {
    flushTimer_->stop();
  }
  if (joinStatusChanged) reportJoinStatus();
}

void MatchLogTail::scoreChanged(std::string_view announcement) {
  matchlog::MatchState& match = log_.match;
  // Cleared here so that the next announcement is not taken for a score as well.
  match.ScoreChanged = false;
  // The waiting text goes first and by itself, which keeps the order and leaves the score kind to
  // the score line.
  if (!PendingAnnouncement.empty()) post(PendingAnnouncement);
  post(announcement, irc::kScoreAnnouncement);
  PendingAnnouncement.clear();
  announcer_.changeScoreTopic();
  if (settings_.sounds) {
    log_.sounds.fill(3, "tfc_" + std::to_string(match.TeamCapturePoints[1]) + ".wav", 5000);
    log_.sounds.fill(4, "tfc_to.wav", 6200);
    log_.sounds.fill(5, "tfc_" + std::to_string(match.TeamCapturePoints[2]) + ".wav", 7300);
  }
}

void MatchLogTail::reportJoinStatus() {
  joinStatusChanged(std::to_string(PendingAnnouncement.size()) + "/" + settings_.minchars);
}

void MatchLogTail::join(std::string_view announcement) {
  // The setting is read again only when its text changes.
  if (settings_.minchars != minCharsText_) {
    minCharsText_ = settings_.minchars;
    minChars_ = platform::parseWholeNumber(minCharsText_).value_or(0);
  }
  const std::int32_t minChars = minChars_;
  if (minChars == 0) {
    if (!PendingAnnouncement.empty()) post(PendingAnnouncement);
    PendingAnnouncement.clear();
    post(announcement);
    return;
  }
  // Signed 64-bit, so a negative setting compares as below any length. With a setting of 80 and 50
  // characters waiting, 20 more give 73 and are appended; 30 more give 83, so the 50 are posted
  // and the 30 wait.
  const std::int64_t joined =
      std::int64_t(announcement.size()) + std::int64_t(PendingAnnouncement.size()) + 3;
  if (joined < minChars) {
    if (PendingAnnouncement.empty()) {
      PendingAnnouncement = announcement;
    } else {
      PendingAnnouncement.append(irc::kJoinSeparator).append(announcement);
    }
    return;
  }
  if (PendingAnnouncement.empty()) {
    post(announcement);
  } else {
    post(PendingAnnouncement);
    PendingAnnouncement = announcement;
  }
}

}  // namespace reporting
