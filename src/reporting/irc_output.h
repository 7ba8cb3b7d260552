// What the announcement output needs of the IRC client.
#pragma once

#include <string>
#include <string_view>

#include "irc/flood_guard.h"

namespace reporting {

class IrcOutput {
 public:
  virtual ~IrcOutput() = default;
  virtual bool isRegistered() const = 0;
  // The nick in use while connected.
  virtual std::string Nick() const = 0;
  virtual void Say(std::string_view target, std::string_view text) = 0;
  // A line for the channel, which may wait, be joined with others or be left out as its kind
  // allows. Without a flood guard to wait in, it is said.
  virtual void Announce(std::string_view channel, std::string_view text, irc::Announcement) {
    Say(channel, text);
  }
  virtual void ChangeTopic(std::string_view channel, std::string_view topic) = 0;
};

// No IRC client: never registered, so nothing is ever sent.
class NoIrcOutput final : public IrcOutput {
 public:
  bool isRegistered() const override { return false; }
  std::string Nick() const override { return {}; }
  void Say(std::string_view, std::string_view) override {}
  void ChangeTopic(std::string_view, std::string_view) override {}
};

}  // namespace reporting
