#include "app/line_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

// What a LineOutput writes, in memory.
struct Written {
  Written() : stream(open_memstream(&bytes, &size)) {}
  ~Written() {
    std::fclose(stream);
    std::free(bytes);
  }
  std::string text() {
    std::fflush(stream);
    return std::string(bytes, size);
  }
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* stream;
};

TEST(LineOutput, stamps_each_line_with_the_local_time_and_escapes_control_bytes) {
  ::setenv("TZ", "XST-2", 1);
  ::tzset();
  Written written;
  LineOutput out(written.stream, true);
  out.now = [] { return std::time_t{1714597445}; };  // 2024-05-01 21:04:05 UTC
  out.print("console: ", "Connecting to 127.0.0.1 port 28000");
  out.print("irc: ", "<Nick> \x02hi\x1b[2J");
  ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(written.text(),
            "2024-05-01T23:04:05+02:00 console: Connecting to 127.0.0.1 port 28000\n"
            "2024-05-01T23:04:05+02:00 irc: <Nick> \\x02hi\\x1b[2J\n");
}

TEST(LineOutput, unstamped_lines_begin_with_their_prefix) {
  Written written;
  LineOutput out(written.stream, false);
  out.print("vexmoor: ", "cannot save");
  EXPECT_EQ(written.text(), "vexmoor: cannot save\n");
}

TEST(JournalStream, is_the_stream_whose_device_and_inode_the_variable_names) {
  platform::ScratchDirectory scratch(testing::TempDir());
  scratch.writeFile("journal", "");
  scratch.writeFile("elsewhere", "");
  std::FILE* journal = std::fopen(scratch.path("journal").c_str(), "w");
  std::FILE* elsewhere = std::fopen(scratch.path("elsewhere").c_str(), "w");
  ASSERT_TRUE(journal && elsewhere);
  struct stat status {};
  ASSERT_EQ(::fstat(::fileno(journal), &status), 0);
  const std::string named = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  EXPECT_TRUE(isJournalStream(::fileno(journal), named));
  EXPECT_FALSE(isJournalStream(::fileno(elsewhere), named));
  for (const char* broken : {"", "8:", ":12", "8:12x", "x:y", "8"}) {
    EXPECT_FALSE(isJournalStream(::fileno(journal), broken)) << broken;
  }

  ::setenv("JOURNAL_STREAM", named.c_str(), 1);
  EXPECT_FALSE(LineOutput::forStream(journal, true).stamped());
  EXPECT_TRUE(LineOutput::forStream(elsewhere, true).stamped());
  ::unsetenv("JOURNAL_STREAM");
  EXPECT_TRUE(LineOutput::forStream(journal, true).stamped());
  EXPECT_FALSE(LineOutput::forStream(journal, false).stamped());
  std::fclose(journal);
  std::fclose(elsewhere);
}

}  // namespace
}  // namespace app
