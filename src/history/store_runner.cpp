/*
 * Runs store jobs either on a worker thread or directly inside post, and holds their answers until
 * collect runs them. In the threaded runner a job goes from post through jobs_ to work, and its
 * answer comes back through answers_. The mutex guards both queues and the working and stopping
 * flags; unanswered_ has no guard, so post, collect and finish must be called from one thread.
 */
#include "history/store_runner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace history {
namespace {

class ThreadRunner final : public StoreRunner {
 public:
  explicit ThreadRunner(std::unique_ptr<Store> store)
      : store_(std::move(store)), name_(store_->name()), thread_([this] { work(); }) {}

  // Jobs still queued are dropped and their answers never run; join waits for the job in progress,
  // however long it takes.
  ~ThreadRunner() override {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    jobPosted_.notify_one();
    thread_.join();
  }

  const std::string& storeName() const override { return name_; }

  void post(Job job) override {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ++unanswered_;
    jobPosted_.notify_one();
  }

  bool collect() override {
    // Asked every few milliseconds while a job runs, mostly before it ends: asking costs a
    // look at one flag until an answer waits.
    if (!answerWaits_.load(std::memory_order_acquire)) return unanswered_ > 0;
    // Swapping the answers out lets them run without the lock, so an answer may itself call post.
    // The flag is cleared under the same lock, so an answer pushed afterwards raises it again and
    // is not missed.
    std::deque<Answer> answers;
    {
      const std::lock_guard lock(mutex_);
      answers.swap(answers_);
      answerWaits_.store(false, std::memory_order_relaxed);
    }
    for (Answer& answer : answers) {
      --unanswered_;
      if (answer) answer();
    }
    return unanswered_ > 0;
  }

  void finish(int ms) override {
    {
      std::unique_lock lock(mutex_);
      // An empty queue is not enough, since the last job has left it while it still runs. After a
      // timeout the jobs carry on, and a later collect picks up their answers.
      allDone_.wait_for(lock, std::chrono::milliseconds(ms),
                        [this] { return jobs_.empty() && !working_; });
    }
    collect();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      jobPosted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      working_ = true;
      // Released during the job, so post and collect do not wait for a slow database.
      lock.unlock();
      Answer answer = job(*store_);
      lock.lock();
      working_ = false;
      answers_.push_back(std::move(answer));
      answerWaits_.store(true, std::memory_order_release);
      if (jobs_.empty()) allDone_.notify_all();
    }
  }

  std::unique_ptr<Store> store_;  // touched by the thread alone
  const std::string name_;
  std::mutex mutex_;
  std::condition_variable jobPosted_;
  std::condition_variable allDone_;
  std::deque<Job> jobs_;
  std::deque<Answer> answers_;
  std::atomic<bool> answerWaits_ = false;  // answers_ is not empty
  bool working_ = false;
  bool stopping_ = false;
  int unanswered_ = 0;  // the loop's count
  std::thread thread_;  // last: it starts once the rest is ready
};

class InlineRunner final : public StoreRunner {
 public:
  explicit InlineRunner(std::unique_ptr<Store> store)
      : store_(std::move(store)), name_(store_->name()) {}
  const std::string& storeName() const override { return name_; }
  void post(Job job) override { answers_.push_back(job(*store_)); }
  bool collect() override {
    while (!answers_.empty()) {
      // Each answer leaves the queue before it runs, so a job it posts is answered within this
      // same loop.
      Answer answer = std::move(answers_.front());
      answers_.pop_front();
      if (answer) answer();
    }
    return false;
  }
  void finish(int) override { collect(); }

 private:
  std::unique_ptr<Store> store_;
  const std::string name_;
  std::deque<Answer> answers_;
};

}  // namespace

std::unique_ptr<StoreRunner> threadRunner(std::unique_ptr<Store> store) {
  return std::make_unique<ThreadRunner>(std::move(store));
}

std::unique_ptr<StoreRunner> inlineRunner(std::unique_ptr<Store> store) {
  return std::make_unique<InlineRunner>(std::move(store));
}

}  // namespace history
