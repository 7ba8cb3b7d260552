// Turns the console's byte stream, in chunks cut wherever the network cut them, into lines:
// shows the text on the console display and hands every finished line, and at chunk ends an
// unfinished login or command prompt, to the line handler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console_display.h"
#include "console/line_handler.h"
#include "console/session_flags.h"

namespace console {

class LineAssembler {
 public:
  // Longer lines are cut here, as on the IRC side; the rest up to the line end is dropped.
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  // An unfinished line's buffer keeps at most this much room once its line has ended.
  static constexpr std::size_t kRoomKept = 4 * 1024;
  static constexpr std::string_view kCutNotice = "(a console line longer than 64 KiB was cut)";

  LineAssembler(ConsoleDisplay& display, const SessionFlags& flags, LineHandler& handler);

  // The telnet stream's data notification: one chunk of plain bytes.
  void TelnetDataAvailable(const char* buffer, std::size_t length) {
    EvaluateLine(std::string_view(buffer, length));
  }
  void EvaluateLine(std::string_view chunk);

  // A new session starts with no unfinished line.
  void clearPendingLine();
  const std::string& pendingLine() const { return PendingLine; }

 private:
  // Where a byte next stands in the chunk, so that the segments before it need no search for
  // it; it is looked for again only once a segment has passed it.
  class NextByte {
   public:
    NextByte(std::string_view chunk, char byte);
    // Whether the segment, a later part of the chunk than any asked about before, may hold it.
    bool mayBeIn(std::string_view segment);

   private:
    void findFrom(const char* from);
    const char* at_;
    const char* end_;
    char byte_;
  };
  struct ChunkContent {
    NextByte nul;
    NextByte quote;
    NextByte dollar;
  };
  void addSegment(std::string_view segment, bool lineEnded, ChunkContent& content);
  void checkChunkEnd();
  std::string_view capped(std::string_view segment);
  // Shows a segment of the current line with the server password masked.
  void showMasked(std::string_view segment);
  // Where the server password's marker ends in the line, if the segment completes it.
  std::size_t markerEnd(std::string_view segment) const;
  void forgetPendingLine();

  ConsoleDisplay& display_;
  const SessionFlags& flags_;
  LineHandler& handler_;
  std::string PendingLine;
  bool lastChunkEndedWithCr_ = false;
  bool lineCut_ = false;
  static constexpr std::size_t kNoMarker = std::string_view::npos;
  std::size_t passwordMarkerEnd_ = kNoMarker;  // in the current line
  bool passwordHidden_ = false;                // the rest of the current line is not shown
};

}  // namespace console
