// Runs the jobs of a store one at a time and in order, away from the event loop, and hands
// each job's answer back to the loop when the loop collects it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "history/store.h"

namespace history {

class StoreRunner {
 public:
  using Answer = std::function<void()>;  // runs where collect() is called
  using Job = std::function<Answer(Store&)>;

  virtual ~StoreRunner() = default;
  // The store's name, readable from the loop.
  virtual const std::string& storeName() const = 0;
  virtual void post(Job job) = 0;
  // Runs the answers of the jobs finished by now; true while posted jobs remain unanswered.
  virtual bool collect() = 0;
  // Waits up to ms for every posted job to finish, then collects.
  virtual void finish(int ms) = 0;
};

// The store on a thread of its own, which ends with the runner (after the job it is in).
std::unique_ptr<StoreRunner> threadRunner(std::unique_ptr<Store> store);
// Each job runs within post(); its answer waits for collect(). For the tests, and for a
// front end that has no event loop to keep free.
std::unique_ptr<StoreRunner> inlineRunner(std::unique_ptr<Store> store);

}  // namespace history
