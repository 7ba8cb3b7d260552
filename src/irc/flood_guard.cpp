#include "irc/flood_guard.h"

#include <algorithm>
#include <utility>

#include "irc/irc_case.h"
#include "irc/outgoing.h"

namespace irc {

namespace {

// PONG keeps the session alive and QUIT ends it: neither may wait behind chatter.
bool goesAtOnce(std::string_view line) {
  const std::string_view command = line.substr(0, line.find(' '));
  return sameIgnoringCase(command, "PONG") || sameIgnoringCase(command, "QUIT");
}

std::string countedLines(std::size_t count) {
  return count == 1 ? "1 line" : std::to_string(count) + " lines";
}

}  // namespace

std::string skippedText(std::size_t count) {
  return count == 1 ? "1 announcement skipped" : std::to_string(count) + " announcements skipped";
}

// A token bucket: a line spends one of pace.burst credits, and the refill timer, running while
// any credit is spent, gives one back per pace.intervalMs. So a burst goes at once and a longer
// run goes at one line per interval. PONG and QUIT take a free credit, so that the server's
// count of our lines stays below its limit, but never wait for one.
FloodGuard::FloodGuard(platform::Clock& clock, std::function<void(const std::string&)> write)
    : write_(std::move(write)), clock_(clock), refill_(clock.createTimer()) {
  refill_->setInterval(pace_.intervalMs);
  refill_->setTickHandler([this] { tick(); });
}

void FloodGuard::setPace(FloodPace pace) {
  if (pace.burst < kMinBurst) pace.burst = kDefaultPace.burst;
  if (pace.intervalMs < kMinIntervalMs) pace.intervalMs = kDefaultPace.intervalMs;
  if (pace == pace_) return;
  // The credits spent stay spent: a full burst stays full.
  const int spent = pace_.burst - credits_;
  pace_ = pace;
  refill_->setInterval(pace_.intervalMs);
  credits_ = std::max(0, pace_.burst - spent);
  if (credits_ < pace_.burst) refill_->start();
}

void FloodGuard::send(std::string line) {
  if (goesAtOnce(line)) return sendAtOnce(line);
  if (idle()) {
    spendCredit();
    write_(line);
    return;
  }
  if (lines_.size() >= kMaxWaiting) {
    lines_.pop_front();
    ++overflowedLines_;
  }
  lines_.push_back({std::move(line), clock_.nowMs()});
}

void FloodGuard::announce(std::string line, std::size_t headLength, Announcement kind) {
  if (idle()) {
    spendCredit();
    write_(line);
    return;
  }
  if (announcements_.size() >= kMaxWaiting) makeRoomForAnnouncement();
  announcements_.push_back({std::move(line), headLength, kind, clock_.nowMs()});
}

void FloodGuard::sendAtOnce(const std::string& line) {
  if (credits_ > 0) spendCredit();
  write_(line);
}

void FloodGuard::clear() {
  lines_.clear();
  announcements_.clear();
  overflowedLines_ = 0;
  overflowedAnnouncements_ = 0;
  skippedHead_.clear();
  credits_ = pace_.burst;
  refill_->stop();
}

void FloodGuard::spendCredit() {
  --credits_;
  refill_->start();  // a running countdown keeps its phase
}

void FloodGuard::tick() {
  if (credits_ < pace_.burst) ++credits_;
  dropLateLines();
  skipLateAnnouncements();
  // Lines wait only while no credit is free, so each tick sends at most one of them.
  while (credits_ > 0 && (!lines_.empty() || !announcements_.empty())) writeNext();
  if (credits_ == pace_.burst && lines_.empty() && announcements_.empty()) refill_->stop();
}

// The line leaves its queue before it is written, in case writing ends the session.
void FloodGuard::writeNext() {
  std::string line;
  if (!lines_.empty()) {
    line = std::move(lines_.front().line);
    lines_.pop_front();
  } else {
    line = takeJoinedAnnouncement();
  }
  spendCredit();
  write_(line);
}

std::string FloodGuard::takeJoinedAnnouncement() {
  QueuedAnnouncement first = std::move(announcements_.front());
  announcements_.pop_front();
  std::string line = std::move(first.line);
  if (!first.kind.joinable) return line;
  const std::size_t room = lineRoom ? lineRoom() : kMaxLineLength - 2;
  // In order: the first that cannot join ends the line, so nothing overtakes it.
  while (!announcements_.empty()) {
    const QueuedAnnouncement& next = announcements_.front();
    if (!next.kind.joinable || next.headLength != first.headLength ||
        next.line.compare(0, next.headLength, line, 0, first.headLength) != 0) {
      break;
    }
    const std::string_view text = std::string_view(next.line).substr(next.headLength);
    if (line.size() + kJoinSeparator.size() + text.size() > room) break;
    line.append(kJoinSeparator).append(text);
    announcements_.pop_front();
  }
  return line;
}

void FloodGuard::dropLateLines() {
  const std::int64_t now = clock_.nowMs();
  std::size_t late = 0;
  // The queue is in order of arrival, so the late lines are at its front.
  while (!lines_.empty() && now - lines_.front().since > kMaxWaitMs) {
    lines_.pop_front();
    ++late;
  }
  const std::size_t overflowed = std::exchange(overflowedLines_, 0);
  if (!dropped) return;
  if (late > 0) {
    dropped(late == 1 ? "1 line waited more than 2 minutes and was not sent"
                      : countedLines(late) + " waited more than 2 minutes and were not sent");
  }
  if (overflowed > 0) {
    dropped(countedLines(overflowed) + " not sent: more than " + std::to_string(kMaxWaiting) +
            " waited");
  }
}

void FloodGuard::skipLateAnnouncements() {
  const std::int64_t now = clock_.nowMs();
  std::size_t count = std::exchange(overflowedAnnouncements_, 0);
  std::string head = std::move(skippedHead_);
  // In order of arrival: the late ones are at the front, kept ones among them, which close up.
  auto keep = announcements_.begin();
  auto at = announcements_.begin();
  for (; at != announcements_.end() && now - at->since > kMaxAnnouncementWaitMs; ++at) {
    if (at->kind.kept) {
      if (keep != at) *keep = std::move(*at);
      ++keep;
      continue;
    }
    head.assign(at->line, 0, at->headLength);
    ++count;
  }
  announcements_.erase(keep, at);
  if (count == 0) return;
  const std::string text = skippedText(count);
  announcements_.push_front({head + text, head.size(), kScoreAnnouncement, now});
  if (skipped) skipped(text);
}

// The oldest announcement that may be left out gives way; when every one must be kept, the
// oldest of all does.
void FloodGuard::makeRoomForAnnouncement() {
  auto victim = std::find_if(announcements_.begin(), announcements_.end(),
                             [](const QueuedAnnouncement& a) { return !a.kind.kept; });
  if (victim == announcements_.end()) victim = announcements_.begin();
  skippedHead_.assign(victim->line, 0, victim->headLength);
  announcements_.erase(victim);
  ++overflowedAnnouncements_;
}

}  // namespace irc
