// An index from the hashes of short keys to the small numbers (table entries, grid rows) that
// hold them, so that finding a key costs the same however many rows there are. Several numbers
// may share a hash, for equal keys or for keys whose hashes collide: a lookup hands each one to
// the caller, who checks its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lookup {

class HashedRows {
 public:
  void insert(std::uint64_t hash, int number);
  // Nothing happens when the pair is not held.
  void erase(std::uint64_t hash, int number);
  void renumber(std::uint64_t hash, int from, int to);
  void clear();

  // For keys held once at most: the number held under hash for which holds(number) is true,
  // or -1.
  template <typename Holds>
  int only(std::uint64_t hash, Holds holds) const {
    if (slots_.empty()) return -1;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.number == kFree) return -1;
      if (slot.hash == hash && slot.number >= 0 && holds(slot.number)) return slot.number;
    }
  }

  // Hands each number held under hash to visit, in no particular order.
  template <typename Visit>
  void forEach(std::uint64_t hash, Visit visit) const {
    if (slots_.empty()) return;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.number == kFree) return;
      if (slot.hash == hash && slot.number >= 0) visit(slot.number);
    }
  }

 private:
  static constexpr int kFree = -1;
  static constexpr int kRemoved = -2;  // a probe passes over it
  struct Slot {
    std::uint64_t hash = 0;
    int number = kFree;
  };
  Slot* slotOf(std::uint64_t hash, int number);
  void rebuild(std::size_t liveNumbers);

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t live_ = 0;
  std::size_t removed_ = 0;
};

}  // namespace lookup
