/*
 * Keeps a file name behind each timer and hands it to cueDue at the tick; the name is read only
 * then, so a later fill() wins.
 */
#include "matchlog/sound_cues.h"

namespace matchlog {

SoundCues::SoundCues(platform::Clock& clock) {
  for (Slot& slot : slots_) {
    slot.timer = clock.createTimer();
    // The handler holds the slot's address, so this object must not move.
    slot.timer->setTickHandler([this, &slot] {
      slot.timer->stop();
      if (cueDue) cueDue("\x01SOUND " + slot.SoundName + "\x01");
    });
  }
}

void SoundCues::fill(int slot, std::string fileName, int delayMs) {
  if (slot < 1 || slot > kSlots) return;
  Slot& s = slots_[slot - 1];
  s.SoundName = std::move(fileName);
  if (s.timer->isRunning()) return;
  s.timer->setInterval(delayMs);
  s.timer->start();
}

void SoundCues::stopAll() {
  for (Slot& slot : slots_) slot.timer->stop();
}

}  // namespace matchlog
