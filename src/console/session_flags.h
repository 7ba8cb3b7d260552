// The console session's flags, written by the session and the reply dispatcher, read by
// line assembly.
#pragma once

namespace console {

struct SessionFlags {
  bool SessionStarting = false;  // connected, start-up queries not yet done
  bool PasswordSent = false;
  bool EchoDisabled = false;      // received text is not shown on the console display
  bool QueryingPlayers = false;   // player list and statistics lines are being read
  bool ReadingVariables = false;  // a multi-line reply to our own query is being read
  bool StopRequested = false;

  // The console is still asking for the password or showing its first prompt.
  bool loginPhase() const { return SessionStarting && !QueryingPlayers && !ReadingVariables; }
};

}  // namespace console
