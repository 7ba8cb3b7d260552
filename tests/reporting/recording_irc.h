// An IRC client for tests that records what it was asked to send.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reporting/irc_output.h"

struct RecordingIrc final : reporting::IrcOutput {
  bool registered = true;
  std::vector<std::string> sent;  // "say TARGET TEXT" and "topic CHANNEL TEXT"
  // The channel lines of sent, with how each may wait.
  std::vector<std::pair<std::string, irc::Announcement>> announced;

  bool isRegistered() const override { return registered; }
  std::string Nick() const override { return "Vex"; }
  void Say(std::string_view target, std::string_view text) override {
    sent.push_back("say " + std::string(target) + " " + std::string(text));
  }
  void Announce(std::string_view channel, std::string_view text, irc::Announcement kind) override {
    Say(channel, text);
    announced.emplace_back(std::string(text), kind);
  }
  void ChangeTopic(std::string_view channel, std::string_view topic) override {
    sent.push_back("topic " + std::string(channel) + " " + std::string(topic));
  }
};
