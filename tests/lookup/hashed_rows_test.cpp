#include "lookup/hashed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace lookup {
namespace {

// The numbers held under a hash, sorted.
std::vector<int> heldUnder(const HashedRows& rows, std::uint64_t hash) {
  std::vector<int> numbers;
  rows.forEach(hash, [&](int number) { numbers.push_back(number); });
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// A plain list of (hash, number) pairs, as the index must answer for them.
struct Model {
  std::vector<std::pair<std::uint64_t, int>> held;
  std::vector<int> heldUnder(std::uint64_t hash) const {
    std::vector<int> numbers;
    for (const auto& [h, n] : held) {
      if (h == hash) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
};

TEST(HashedRows, an_empty_index_holds_nothing) {
  HashedRows rows;
  EXPECT_EQ(heldUnder(rows, 7), std::vector<int>{});
  EXPECT_EQ(rows.only(7, [](int) { return true; }), -1);
  rows.erase(7, 1);
  rows.renumber(7, 1, 2);
  EXPECT_EQ(heldUnder(rows, 7), std::vector<int>{});
}

TEST(HashedRows, a_shared_hash_hands_over_every_number_and_only_answers_the_one_that_passes) {
  HashedRows rows;
  rows.insert(5, 9);
  rows.insert(5, 3);
  rows.insert(21, 6);  // another hash in the same probe run of a small table
  EXPECT_EQ(heldUnder(rows, 5), (std::vector<int>{3, 9}));
  EXPECT_EQ(rows.only(5, [](int n) { return n == 9; }), 9);  // another key with that hash
  EXPECT_EQ(rows.only(5, [](int) { return false; }), -1);
  EXPECT_EQ(rows.only(21, [](int) { return true; }), 6);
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
      } else {
        rows.renumber(h, n, nextNumber);
        n = nextNumber++;
      }
    }
    const std::uint64_t probe = random() % 40;
    ASSERT_EQ(heldUnder(rows, probe), model.heldUnder(probe)) << step;
  }
  rows.clear();
  EXPECT_EQ(heldUnder(rows, 0), std::vector<int>{});
}

}  // namespace
}  // namespace lookup
