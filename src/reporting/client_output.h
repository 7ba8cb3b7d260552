// The announcement output's view of the real IRC client.
#pragma once

#include "irc/irc_client.h"
#include "reporting/irc_output.h"

namespace reporting {

// Passes each call on to the IRC client unchanged, so that code written against IrcOutput can
// drive the real connection. It holds only a reference, so the client has to outlive it.
class ClientOutput final : public IrcOutput {
 public:
  explicit ClientOutput(irc::TIRCClient& client) : client_(client) {}

  // The irc:: is needed: inside the class, plain isRegistered names this method.
  bool isRegistered() const override { return client_.State() == irc::isRegistered; }
  std::string Nick() const override { return client_.Nick(); }
  void Say(std::string_view target, std::string_view text) override { client_.Say(target, text); }
  void Announce(std::string_view channel, std::string_view text, irc::Announcement kind) override {
    client_.Announce(channel, text, kind);
  }
  void ChangeTopic(std::string_view channel, std::string_view topic) override {
    client_.ChangeTopic(channel, topic);
  }

 private:
  irc::TIRCClient& client_;
};

}  // namespace reporting
