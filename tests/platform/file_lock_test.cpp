/*
 * Checks that FileLock::take gives a lock file to one holder at a time, within one process and
 * between two. The file holds the owner's process id and a line feed; it goes when the lock object
 * is destroyed and stays when the process dies without that. For the second case a forked child
 * takes the lock, and the test waits for its end before taking the lock itself. A file that cannot
 * be opened gives a status and a reason of its own, apart from a refusal.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

struct FileLockTest : testing::Test {
  ScratchDirectory dir{testing::TempDir()};
  std::string path = dir.path("vexmoor.ini.lock");
};

TEST_F(FileLockTest, holds_our_process_id_and_refuses_a_second_naming_it) {
  const FileLock first = FileLock::take(path);
  ASSERT_EQ(first.status(), FileLock::Status::held) << first.reason();
  EXPECT_EQ(dir.readFile("vexmoor.ini.lock"), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(dir.mode("vexmoor.ini.lock"), 0600u);

  const FileLock second = FileLock::take(path);
  EXPECT_EQ(second.status(), FileLock::Status::heldByOther);
  EXPECT_EQ(second.holderPid(), ::getpid());
}

TEST_F(FileLockTest, a_lock_given_up_removes_its_file_and_the_next_takes_it) {
  {
    const FileLock first = FileLock::take(path);
    ASSERT_EQ(first.status(), FileLock::Status::held);
  }
  EXPECT_EQ(dir.listing(), "");
  EXPECT_EQ(FileLock::take(path).status(), FileLock::Status::held);
}

// Two pipes between the test and a holder process: it says when it holds the lock, and it
// lets go when the test closes its end of the other.
struct HolderPipes {
  int ready[2] = {-1, -1};
  int release[2] = {-1, -1};
};

// The holder in a process of its own: it takes the lock, then dies at once (no destructor
// runs, so the lock file stays behind) or holds it until released.
pid_t holderProcess(const std::string& path, HolderPipes* pipes) {
  const pid_t child = ::fork();
  // The parent gets the child's id, or -1 if the fork failed, which the tests check. Only the
  // child goes on, and each path below ends its process, so it never returns into the test
  // framework.
  if (child != 0) return child;
  const FileLock lock = FileLock::take(path);
  if (lock.status() != FileLock::Status::held) ::_exit(1);
  if (!pipes) ::raise(SIGKILL);
  ::close(pipes->ready[0]);
  ::close(pipes->release[1]);
  // The child's copy of the release write end is closed by now. Left open, it would keep the read
  // below from ever seeing end of file.
  char byte = 1;
  if (::write(pipes->ready[1], &byte, 1) != 1) ::_exit(1);
  [[maybe_unused]] const ssize_t got = ::read(pipes->release[0], &byte, 1);  // end of file
  ::_exit(0);
}

TEST_F(FileLockTest, a_live_holder_in_another_process_is_named) {
  HolderPipes pipes;
  ASSERT_EQ(::pipe(pipes.ready), 0);
  ASSERT_EQ(::pipe(pipes.release), 0);
  const pid_t holder = holderProcess(path, &pipes);
  ASSERT_GT(holder, 0);
  ::close(pipes.ready[1]);
  ::close(pipes.release[0]);
  char byte = 0;
  // Waits until the child holds the lock. A child that could not take it exits, and as the parent
  // has closed its own write end, this then reads 0 bytes and fails instead of hanging.
  ASSERT_EQ(::read(pipes.ready[0], &byte, 1), 1);

  const FileLock refused = FileLock::take(path);
  EXPECT_EQ(refused.status(), FileLock::Status::heldByOther);
  EXPECT_EQ(refused.holderPid(), holder);

  ::close(pipes.release[1]);
  ::close(pipes.ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child left through _exit, which runs no destructor, so its lock is free because the
  // process has ended and been waited for.
  EXPECT_EQ(FileLock::take(path).status(), FileLock::Status::held);
}

TEST_F(FileLockTest, the_lock_of_a_killed_holder_keeps_nobody_out) {
  const pid_t holder = holderProcess(path, nullptr);
  ASSERT_GT(holder, 0);
  int status = 0;
  // Without this wait the take below could meet a holder that is still dying.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(dir.readFile("vexmoor.ini.lock"), std::to_string(holder) + "\n");

  const FileLock lock = FileLock::take(path);
  EXPECT_EQ(lock.status(), FileLock::Status::held) << lock.reason();
  EXPECT_EQ(dir.readFile("vexmoor.ini.lock"), std::to_string(::getpid()) + "\n");
}

TEST_F(FileLockTest, a_lock_that_cannot_be_made_says_why) {
  const FileLock lock = FileLock::take(dir.path("missing/vexmoor.ini.lock"));
  EXPECT_EQ(lock.status(), FileLock::Status::failed);
  EXPECT_EQ(lock.reason(), "No such file or directory");
}

TEST_F(FileLockTest, a_symbolic_link_in_its_place_is_not_followed) {
  dir.writeFile("elsewhere", "keep");
  ASSERT_EQ(::symlink(dir.path("elsewhere").c_str(), path.c_str()), 0);
  const FileLock lock = FileLock::take(path);
  EXPECT_EQ(lock.status(), FileLock::Status::failed);
  EXPECT_EQ(lock.reason(), "Too many levels of symbolic links");
  EXPECT_EQ(dir.readFile("elsewhere"), "keep");
}

}  // namespace
}  // namespace platform
