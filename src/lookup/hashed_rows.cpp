/*
 * Linear probing over a power-of-two table: a search starts at the hash's low bits and ends at a
 * free slot, so insert must keep some slots free and erase leaves markers, which rebuild sheds.
 */
#include "lookup/hashed_rows.h"

#include <utility>

namespace lookup {

HashedRows::Slot* HashedRows::slotOf(std::uint64_t hash, int number) {
  if (slots_.empty()) return nullptr;
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.number == kFree) return nullptr;
    if (slot.number == number && slot.hash == hash) return &slot;
  }
}

void HashedRows::insert(std::uint64_t hash, int number) {
  // At most half the slots are in use, removed ones included, so that probes stay short.
  if (2 * (live_ + removed_ + 1) > slots_.size()) rebuild(live_ + 1);
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.number < 0) {
      if (slot.number == kRemoved) --removed_;
      slot = {hash, number};
      ++live_;
      return;
    }
  }
}

void HashedRows::erase(std::uint64_t hash, int number) {
  if (Slot* slot = slotOf(hash, number)) {
    // Marking it free instead would cut off pairs that had probed past this slot.
    slot->number = kRemoved;
    --live_;
    ++removed_;
  }
}

void HashedRows::renumber(std::uint64_t hash, int from, int to) {
  if (Slot* slot = slotOf(hash, from)) slot->number = to;
}

void HashedRows::clear() {
  for (Slot& slot : slots_) slot = Slot{};
  live_ = 0;
  removed_ = 0;
}

// With 8 of 16 slots live, a ninth number needs at least 36 and gets 64. At most a quarter full,
// the new table never makes the inserts below rebuild again.
void HashedRows::rebuild(std::size_t liveNumbers) {
  std::size_t size = 16;
  while (size < 4 * liveNumbers) size *= 2;
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  mask_ = size - 1;
  live_ = 0;
  removed_ = 0;
  for (const Slot& slot : old) {
    if (slot.number >= 0) insert(slot.hash, slot.number);
  }
}

}  // namespace lookup
