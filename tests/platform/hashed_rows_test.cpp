#include "platform/hashed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A plain list of (hash, number) pairs, as the index must answer for them.
struct Model {
  std::vector<std::pair<std::uint64_t, int>> held;
  int lowest(std::uint64_t hash) const {
    int found = -1;
    for (const auto& [h, n] : held) {
      if (h == hash && (found < 0 || n < found)) found = n;
    }
    return found;
  }
};

TEST(HashedRows, an_empty_index_holds_nothing) {
  HashedRows rows;
  EXPECT_EQ(rows.lowest(7, [](int) { return true; }), -1);
  EXPECT_EQ(rows.only(7, [](int) { return true; }), -1);
  rows.erase(7, 1);
  rows.renumber(7, 1, 2);
  EXPECT_EQ(rows.lowest(7, [](int) { return true; }), -1);
}

TEST(HashedRows, a_shared_hash_answers_the_lowest_number_that_passes_the_check) {
  HashedRows rows;
  rows.insert(5, 9);
  rows.insert(5, 3);
  rows.insert(5, 6);
  EXPECT_EQ(rows.lowest(5, [](int) { return true; }), 3);
  EXPECT_EQ(rows.lowest(5, [](int n) { return n != 3; }), 6);  // another key with that hash
  EXPECT_EQ(rows.lowest(5, [](int) { return false; }), -1);
}

// Many more numbers than the first table holds, and churn that leaves removed slots behind:
// the index must agree with the plain list after every step.
TEST(HashedRows, agrees_with_a_plain_list_through_growth_and_churn) {
  std::mt19937 random(20261222);
  HashedRows rows;
  Model model;
  int nextNumber = 0;
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t hash = random() % 40;  // few hashes: many numbers share one
    const int choice = static_cast<int>(random() % 10);
    if (choice < 4 || model.held.empty()) {
      rows.insert(hash, nextNumber);
      model.held.emplace_back(hash, nextNumber++);
    } else {
      const std::size_t at = random() % model.held.size();
      auto& [h, n] = model.held[at];
      if (choice < 8) {
        rows.erase(h, n);
        model.held.erase(model.held.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (choice == 8) {
        rows.renumber(h, n, nextNumber);
        n = nextNumber++;
      } else {
        auto& [h2, n2] = model.held[random() % model.held.size()];
        if (&n2 != &n) {
          rows.exchange(h, n, h2, n2);
          std::swap(n, n2);
        }
      }
    }
    const std::uint64_t probe = random() % 40;
    ASSERT_EQ(rows.lowest(probe, [](int) { return true; }), model.lowest(probe)) << step;
  }
  rows.clear();
  EXPECT_EQ(rows.lowest(0, [](int) { return true; }), -1);
}

}  // namespace
}  // namespace platform
