// An IRC client for tests that records what it was asked to send.
#pragma once

#include <string>
#include <vector>

#include "reporting/irc_output.h"

struct RecordingIrc final : reporting::IrcOutput {
  bool registered = true;
  std::vector<std::string> sent;  // "say TARGET TEXT" and "topic CHANNEL TEXT"

  bool isRegistered() const override { return registered; }
  std::string Nick() const override { return "Vex"; }
  void Say(std::string_view target, std::string_view text) override {
    sent.push_back("say " + std::string(target) + " " + std::string(text));
  }
  void ChangeTopic(std::string_view channel, std::string_view topic) override {
    sent.push_back("topic " + std::string(channel) + " " + std::string(topic));
  }
};
