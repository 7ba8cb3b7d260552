/*
 * Checks writing, reading and clearing up of private files in a scratch directory that each test
 * gets anew. A write creates missing folders, leaves the file with mode 0600 and returns nothing
 * on success or the system's error text; when it fails, the old content stays and no temporary is
 * left beside it. A read tells a missing file from one that cannot be read. The umask and the file
 * size limit belong to the whole process, so the tests put them back before they check results.
 */
#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

struct PrivateFile : testing::Test {
  ScratchDirectory dir{testing::TempDir()};
};

TEST_F(PrivateFile, write_creates_missing_directories_and_a_0600_file_whatever_the_umask) {
  // A mask of 0 takes no bits away, so the 0600 and 0700 below must come from the writer itself.
  const mode_t oldMask = ::umask(0);
  const auto error = writePrivateFile(dir.path("a/b/settings.ini"), std::string("x\0y", 3));
  ::umask(oldMask);
  ASSERT_EQ(error, std::nullopt);
  EXPECT_EQ(dir.readFile("a/b/settings.ini"), std::string("x\0y", 3));
  EXPECT_EQ(dir.mode("a/b/settings.ini"), 0600u);
  EXPECT_EQ(dir.mode("a"), 0700u);
  EXPECT_EQ(dir.listing(), "a\n");
}

TEST_F(PrivateFile, write_replaces_an_open_file_and_leaves_no_temporary) {
  dir.writeFile("settings.ini", "old");
  ::chmod(dir.path("settings.ini").c_str(), 0644);
  ASSERT_EQ(writePrivateFile(dir.path("settings.ini"), "new"), std::nullopt);
  EXPECT_EQ(dir.readFile("settings.ini"), "new");
  // The old file's mode of 0644 is not carried over to the new content.
  EXPECT_EQ(dir.mode("settings.ini"), 0600u);
  EXPECT_EQ(dir.listing(), "settings.ini\n");
}

TEST_F(PrivateFile, write_under_a_regular_file_fails_with_the_system_reason) {
  dir.writeFile("blocker", "a file, not a directory");
  EXPECT_EQ(writePrivateFile(dir.path("blocker/settings.ini"), "new"), "Not a directory");
  EXPECT_EQ(dir.readFile("blocker"), "a file, not a directory");
}

TEST_F(PrivateFile, write_onto_a_directory_fails_and_cleans_up) {
  ASSERT_EQ(::mkdir(dir.path("settings.ini").c_str(), 0700), 0);
  EXPECT_EQ(writePrivateFile(dir.path("settings.ini"), "new"), "Is a directory");
  // The directory in the way is still the only entry, so the temporary was removed after the
  // failure.
  EXPECT_EQ(dir.listing(), "settings.ini\n");
}

// Root ignores permission bits, but not the file size limit: the write itself fails midway.
TEST_F(PrivateFile, write_that_fails_midway_keeps_the_old_file_whole) {
  dir.writeFile("settings.ini", "old content");
  // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error that the test can check.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit;
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  // Only the soft limit drops, so raising it again needs no privilege. The 5000 bytes written
  // below do not fit into 1000.
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto error = writePrivateFile(dir.path("settings.ini"), std::string(5000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(dir.readFile("settings.ini"), "old content");
  EXPECT_EQ(dir.listing(), "settings.ini\n");
}

TEST_F(PrivateFile, read_tells_missing_from_failed) {
  dir.writeFile("present", std::string("a\0b\n", 4));
  const FileRead present = readWholeFile(dir.path("present"));
  EXPECT_EQ(present.status, FileRead::Status::read);
  EXPECT_EQ(present.bytes, std::string("a\0b\n", 4));

  EXPECT_EQ(readWholeFile(dir.path("absent")).status, FileRead::Status::missing);

  // A directory exists but has no bytes to read, so it counts as failed and not as missing.
  const FileRead directory = readWholeFile(dir.path());
  EXPECT_EQ(directory.status, FileRead::Status::failed);
  EXPECT_EQ(directory.reason, "Is a directory");
}

TEST_F(PrivateFile, leftover_temporaries_of_the_file_are_removed_and_nothing_else) {
  const char* removed[] = {"vexmoor.ini.tmp-a1B2c3", "vexmoor.ini.tmp-ZZZZZZ"};
  // Near misses of the pattern, which is the file's own name, .tmp- and six letters or digits: no
  // suffix at all, five characters, seven, a sign among the six, another file's name in front, or
  // an underscore for the hyphen.
  const char* kept[] = {
      "vexmoor.ini",           "vexmoor.ini.key",         "vexmoor.ini.tmp-a1B2c",
      "vexmoor.ini.tmp-a1B2c34", "vexmoor.ini.tmp-a1B2c!", "other.ini.tmp-a1B2c3",
      "vexmoor.ini.key.tmp-a1B2c3", "xvexmoor.ini.tmp-a1B2c3", "vexmoor.ini.tmp_a1B2c3",
  };
  for (const char* name : removed) dir.writeFile(name, "partial");
  for (const char* name : kept) dir.writeFile(name, "theirs");
  // folder and linked have six letters each, so these two names do fit the pattern; they stay
  // because one is a directory and the other a symbolic link.
  ASSERT_EQ(::mkdir(dir.path("vexmoor.ini.tmp-folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(dir.path("vexmoor.ini").c_str(), dir.path("vexmoor.ini.tmp-linked").c_str()),
            0);

  removeLeftoverTemporaries(dir.path("vexmoor.ini"));
  for (const char* name : removed) EXPECT_FALSE(dir.exists(name)) << name;
  for (const char* name : kept) EXPECT_EQ(dir.readFile(name), "theirs") << name;
  EXPECT_TRUE(dir.exists("vexmoor.ini.tmp-folder"));
  EXPECT_TRUE(dir.exists("vexmoor.ini.tmp-linked"));
}

TEST_F(PrivateFile, leftovers_in_a_missing_folder_are_no_error) {
  removeLeftoverTemporaries(dir.path("absent/vexmoor.ini"));
  // The missing folder is not created on the way either.
  EXPECT_EQ(dir.listing(), "");
}

}  // namespace
}  // namespace platform
