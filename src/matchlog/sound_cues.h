// Sounds for the people in the channel: five slots, each a file name and a one-shot timer.
// When a slot's timer fires, a CTCP SOUND request naming the file goes to the channel.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace matchlog {

class SoundCues {
 public:
  static constexpr int kSlots = 5;

  explicit SoundCues(platform::Clock& clock);

  // Slot 1..5. A slot already waiting keeps its time and takes the new name.
  void fill(int slot, std::string fileName, int delayMs);
  void stopAll();

  std::function<void(const std::string& text)> cueDue;  // the CTCP text for the channel

 private:
  struct Slot {
    std::string SoundName;
    std::unique_ptr<platform::Timer> timer;
  };
  std::array<Slot, kSlots> slots_;
};

}  // namespace matchlog
