#include "app/console_recording.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <variant>

#include "platform/testing/scratch_directory.h"

namespace app {
namespace {

TEST(ConsoleRecording, writes_the_bytes_as_given_to_a_private_file_emptied_first) {
  platform::ScratchDirectory scratch(testing::TempDir());
  scratch.writeFile("match.log", "an older recording, longer than the new one\n");
  ::chmod(scratch.path("match.log").c_str(), 0644);
  {
    auto opened = ConsoleRecording::open(scratch.path("match.log"));
    ASSERT_TRUE(std::holds_alternative<ConsoleRecording>(opened));
    ConsoleRecording& recording = std::get<ConsoleRecording>(opened);
    EXPECT_EQ(recording.write("Enter Password:"), std::nullopt);
    EXPECT_EQ(recording.write(std::string("\r\nLOG: a\0b\r", 11)), std::nullopt);
    EXPECT_EQ(recording.write("\n"), std::nullopt);
  }
  EXPECT_EQ(scratch.readFile("match.log"), std::string("Enter Password:\r\nLOG: a\0b\r\n", 27));
  EXPECT_EQ(scratch.mode("match.log"), 0600u);
}

TEST(ConsoleRecording, a_file_that_cannot_be_made_gives_the_system_reason) {
  platform::ScratchDirectory scratch(testing::TempDir());
  const auto opened = ConsoleRecording::open(scratch.path("no-such-folder/match.log"));
  ASSERT_TRUE(std::holds_alternative<std::string>(opened));
  EXPECT_EQ(std::get<std::string>(opened), "No such file or directory");
}

TEST(ConsoleRecording, a_failed_write_gives_the_system_reason) {
  auto opened = ConsoleRecording::open("/dev/full");
  ASSERT_TRUE(std::holds_alternative<ConsoleRecording>(opened));
  EXPECT_EQ(std::get<ConsoleRecording>(opened).write("LOG: x\r\n"), "No space left on device");
}

}  // namespace
}  // namespace app
