#include "console/line_assembly.h"

#include <algorithm>
#include <cstring>

#include "lookup/text_search.h"

namespace console {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kEchoCommand = "echo(\"";  // our own echo queries, never shown
constexpr std::string_view kPasswordPrompt = "Password";
constexpr std::string_view kCommandPrompt = "%";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Every line is searched for it; its quote is rare in console text.
bool holdsEchoCommand(std::string_view segment) {
  return lookup::containsAnchored(segment, kEchoCommand, kEchoCommand.size() - 1);
}

// The console echoes every command: the server password set by one must not be shown.
constexpr std::string_view kServerPassword = "$Host::Password";

// The line ends with the password prompt: nothing but its colon and spaces follow the word.
bool onlyPrompt(std::string_view line) {
  const std::size_t at = line.rfind(kPasswordPrompt);
  if (at == std::string_view::npos) return false;
  return line.find_first_not_of(": ", at + kPasswordPrompt.size()) == std::string_view::npos;
}

}  // namespace

LineAssembler::LineAssembler(ConsoleDisplay& display, const SessionFlags& flags,
                             LineHandler& handler)
    : display_(display), flags_(flags), handler_(handler) {}

void LineAssembler::clearPendingLine() {
  forgetPendingLine();
  lastChunkEndedWithCr_ = false;
}

void LineAssembler::forgetPendingLine() {
  PendingLine.clear();
  // One long line must not keep its room for the rest of the session.
  if (PendingLine.capacity() > kRoomKept) PendingLine.shrink_to_fit();
  lineCut_ = false;
  passwordMarkerEnd_ = kNoMarker;
  passwordHidden_ = false;
}

std::string_view LineAssembler::capped(std::string_view segment) {
  const std::size_t room = kMaxLineBytes - PendingLine.size();
  if (segment.size() <= room) return segment;
  lineCut_ = true;
  return segment.substr(0, room);
}

void LineAssembler::EvaluateLine(std::string_view chunk) {
  if (display_.count() == 0) display_.addLine({});

  // The LF of a CR LF pair that the network split belongs to the line already ended.
  if (!chunk.empty()) {
    const bool endsWithCr = chunk.back() == kCr;
    if (lastChunkEndedWithCr_ && chunk.front() == kLf) chunk.remove_prefix(1);
    lastChunkEndedWithCr_ = endsWithCr;
  }
  if (chunk.empty()) return checkChunkEnd();

  // Most lines hold neither a NUL nor a quote nor a dollar; they then need no search for them.
  ChunkContent content{NextByte(chunk, '\0'), NextByte(chunk, '"'), NextByte(chunk, '$')};
  for (;;) {
    const void* cr = std::memchr(chunk.data(), kCr, chunk.size());
    if (!cr) {
      addSegment(chunk, false, content);
      break;
    }
    const std::size_t end = static_cast<const char*>(cr) - chunk.data();
    addSegment(chunk.substr(0, end), true, content);
    chunk.remove_prefix(end + 1);
    if (!chunk.empty() && chunk.front() == kLf) chunk.remove_prefix(1);
  }
  checkChunkEnd();
}

LineAssembler::NextByte::NextByte(std::string_view chunk, char byte)
    : end_(chunk.data() + chunk.size()), byte_(byte) {
  findFrom(chunk.data());
}

bool LineAssembler::NextByte::mayBeIn(std::string_view segment) {
  if (at_ < segment.data()) findFrom(segment.data());
  return at_ < segment.data() + segment.size();
}

void LineAssembler::NextByte::findFrom(const char* from) {
  const void* hit = std::memchr(from, byte_, static_cast<std::size_t>(end_ - from));
  at_ = hit ? static_cast<const char*>(hit) : end_;
}

void LineAssembler::addSegment(std::string_view segment, bool lineEnded, ChunkContent& content) {
  if (content.nul.mayBeIn(segment)) {
    if (const void* nul = std::memchr(segment.data(), '\0', segment.size())) {
      segment = segment.substr(0, static_cast<const char*>(nul) - segment.data());
    }
  }
  if (PendingLine.size() + segment.size() > kMaxLineBytes) [[unlikely]]
    segment = capped(segment);
  const bool shown =
      !flags_.EchoDisabled && !(content.quote.mayBeIn(segment) && holdsEchoCommand(segment));
  if (shown) {
    // Most lines arrive whole and hold no server password.
    if (passwordMarkerEnd_ == kNoMarker && PendingLine.empty() &&
        !(content.dollar.mayBeIn(segment) && contains(segment, kServerPassword))) {
      display_.appendToLast(segment);
    } else {
      showMasked(segment);
    }
  }
  if (!lineEnded) {
    PendingLine.append(segment);
    return;
  }
  // A line that arrived whole needs no copy.
  std::string_view line = segment;
  if (!PendingLine.empty()) {
    PendingLine.append(segment);
    line = PendingLine;
  }

  // While logging in, the password prompt stays on the display's last line until the console
  // answers; it is handed over at chunk ends, not again at its line end, unless the console
  // answered on the prompt's line (a refusal does).
  if (!(flags_.loginPhase() && contains(display_.lastLine(), kPasswordPrompt) &&
        onlyPrompt(line))) {
    handler_.Investigate(line);
  }
  handler_.lineEnded();
  if (lineCut_) [[unlikely]]
    display_.addLine(kCutNotice);
  while (display_.count() > ConsoleDisplay::kLineCap) display_.deleteFirst();
  if (shown) display_.addLine({});
  PendingLine.clear();
  if (lineCut_ || passwordMarkerEnd_ != kNoMarker || PendingLine.capacity() > kRoomKept)
      [[unlikely]] {
    forgetPendingLine();
  }
}

// The password is what follows the first "=" after the marker, in the line as assembled: the
// marker, the "=" and the password may each arrive in a chunk of their own.
void LineAssembler::showMasked(std::string_view segment) {
  if (passwordHidden_) return;
  const std::size_t before = PendingLine.size();
  if (passwordMarkerEnd_ == kNoMarker) {
    passwordMarkerEnd_ = markerEnd(segment);
    if (passwordMarkerEnd_ == kNoMarker) return display_.appendToLast(segment);
  }
  const std::size_t from = passwordMarkerEnd_ > before ? passwordMarkerEnd_ - before : 0;
  const std::size_t equals = segment.find('=', from);
  if (equals == std::string_view::npos) return display_.appendToLast(segment);
  std::string text(segment.substr(0, equals + 1));
  text.append(" ****");
  display_.appendToLast(text);
  passwordHidden_ = true;
}

std::size_t LineAssembler::markerEnd(std::string_view segment) const {
  const std::size_t before = PendingLine.size();
  const std::string_view line = PendingLine;
  // The marker may have begun in the line's earlier chunks.
  for (std::size_t k = std::min(before, kServerPassword.size() - 1); k > 0; --k) {
    if (line.ends_with(kServerPassword.substr(0, k)) &&
        segment.starts_with(kServerPassword.substr(k))) {
      return before - k + kServerPassword.size();
    }
  }
  const std::size_t at = segment.find(kServerPassword);
  return at == std::string_view::npos ? kNoMarker : before + at + kServerPassword.size();
}

void LineAssembler::checkChunkEnd() {
  // Prompts arrive without a line end because the console waits for input after them.
  if (!flags_.loginPhase()) return;
  const std::string& last = display_.lastLine();
  if (contains(last, kPasswordPrompt) || contains(last, kCommandPrompt)) {
    handler_.InvestigatePrompt(PendingLine);
  }
}

}  // namespace console
