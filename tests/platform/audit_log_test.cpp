/*
 * Checks the audit log by appending entries to files in a scratch directory and reading back their
 * bytes, modes and names. A fixed stamp, "T", makes each written line predictable to the byte,
 * which the rotation tests depend on. An append answers with nothing on success and with a reason
 * on failure, so the tests compare that answer first and then look at what is on disk.
 */
#include "platform/audit_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

struct Audit : testing::Test {
  // Declared before the log because the log's path is built from it.
  ScratchDirectory dir{testing::TempDir()};
  AuditLog log{dir.path("vexmoor-audit.log")};
  void SetUp() override {
    log.TimeStamp = [] { return std::string("T"); };
  }
};

TEST_F(Audit, appends_stamped_lines_to_a_new_0600_file_whatever_the_umask) {
  // A mask of 0 removes no permission bits, so the mode 0600 has to come from the log itself.
  const mode_t oldMask = ::umask(0);
  // The result is kept until the mask is restored: a failed ASSERT leaves the test at once, and
  // the mask belongs to the whole process.
  const auto first = log.append("one");
  ::umask(oldMask);
  ASSERT_EQ(first, std::nullopt);
  ASSERT_EQ(log.append("two"), std::nullopt);
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"), "T one\nT two\n");
  EXPECT_EQ(dir.mode("vexmoor-audit.log"), 0600u);
}

TEST_F(Audit, keeps_an_existing_file_and_makes_it_private) {
  dir.writeFile("vexmoor-audit.log", "old\n");
  ::chmod(dir.path("vexmoor-audit.log").c_str(), 0644);
  ASSERT_EQ(log.append("new"), std::nullopt);
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"), "old\nT new\n");
  EXPECT_EQ(dir.mode("vexmoor-audit.log"), 0600u);
}

TEST_F(Audit, rotates_before_growing_past_one_mebibyte_keeping_one_old_file) {
  const std::string full(AuditLog::kRotateBytes - 10, 'x');
  dir.writeFile("vexmoor-audit.log", full);
  dir.writeFile("vexmoor-audit.log.1", "older");
  ASSERT_EQ(log.append("fits"), std::nullopt);  // 7 bytes: 3 short of the limit
  // Another 7 bytes would pass the limit by 4, so the current file first becomes ".1" and replaces
  // the older one there.
  ASSERT_EQ(log.append("over"), std::nullopt);
  EXPECT_EQ(dir.readFile("vexmoor-audit.log.1"), full + "T fits\n");
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"), "T over\n");
  EXPECT_EQ(dir.mode("vexmoor-audit.log"), 0600u);
  EXPECT_EQ(dir.listing(), "vexmoor-audit.log\nvexmoor-audit.log.1\n");
}

// The file may reach the limit exactly; only an entry that would take it past is written to a
// fresh file. An empty file is never moved aside, however long the entry.
TEST_F(Audit, rotates_only_when_the_entry_would_take_the_file_past_the_limit) {
  // Written out instead of taken from kRotateBytes, so that a change of that constant shows up
  // here.
  constexpr std::int64_t kMebibyte = 1024 * 1024;
  const std::string entry = "abcd";  // written as "T abcd\n", 7 bytes
  // An entry of four characters takes 7 bytes with the stamp, the space and the newline, so a file
  // of limit - 7 ends exactly full and limit - 6 is one too many. The last case writes limit + 3
  // bytes into an empty file, where rotating would gain no room.
  const struct {
    const char* name;
    std::int64_t size;
    std::string entry;
    bool rotates;
  } cases[] = {
      {"one_byte_short", kMebibyte - 8, entry, false},
      {"exactly_full", kMebibyte - 7, entry, false},
      {"one_byte_over", kMebibyte - 6, entry, true},
      {"empty_file", 0, std::string(kMebibyte, 'e'), false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string old(static_cast<std::size_t>(row.size), 'x');
    dir.writeFile("vexmoor-audit.log", old);
    dir.writeFile("vexmoor-audit.log.1", "older");
    ASSERT_EQ(log.append(row.entry), std::nullopt);
    const std::string line = "T " + row.entry + "\n";
    EXPECT_EQ(dir.readFile("vexmoor-audit.log"), row.rotates ? line : old + line);
    EXPECT_EQ(dir.readFile("vexmoor-audit.log.1"), row.rotates ? old : "older");
  }
}

TEST_F(Audit, failures_give_the_system_reason) {
  // A directory in the log's place makes the open fail; below, a plain file stands where the path
  // needs a folder. Both answers are the system's own error texts.
  ASSERT_EQ(::mkdir(dir.path("vexmoor-audit.log").c_str(), 0700), 0);
  EXPECT_EQ(log.append("x"), "Is a directory");
  dir.writeFile("file", "");
  AuditLog underAFile(dir.path("file/vexmoor-audit.log"));
  EXPECT_EQ(underAFile.append("x"), "Not a directory");
}

TEST_F(Audit, a_link_or_a_special_file_at_the_path_is_refused_and_left_alone) {
  const std::string path = dir.path("vexmoor-audit.log");
  dir.writeFile("elsewhere", "theirs\n");
  ::chmod(dir.path("elsewhere").c_str(), 0644);
  const struct {
    const char* name;
    std::function<void()> plant;
    std::string refusal;
  } cases[] = {
      {"link_to_a_file", [&] { ::symlink(dir.path("elsewhere").c_str(), path.c_str()); },
       "refused: it is a symbolic link"},
      {"dangling_link", [&] { ::symlink(dir.path("nothing").c_str(), path.c_str()); },
       "refused: it is a symbolic link"},
      // Opened for writing without a reader, a FIFO would block the program.
      {"fifo", [&] { ::mkfifo(path.c_str(), 0600); }, "refused: it is not a regular file"},
  };
  // Each round first removes what the last one planted; unlink takes away the link itself and not
  // its target.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ::unlink(path.c_str());
    row.plant();
    EXPECT_EQ(log.append("x"), row.refusal);
  }
  EXPECT_EQ(dir.readFile("elsewhere"), "theirs\n");
  // The mode is checked as well as the text, because making the log private through the link would
  // have changed the target to 0600.
  EXPECT_EQ(dir.mode("elsewhere"), 0644u);
  // Creating a file through a dangling link would have made its target.
  EXPECT_FALSE(dir.exists("nothing"));
}

TEST_F(Audit, a_device_is_refused) {
  AuditLog device("/dev/null");
  EXPECT_EQ(device.append("x"), "refused: it is not a regular file");
}

TEST_F(Audit, control_bytes_of_an_entry_are_escaped_so_it_stays_one_line) {
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The newline is written as \x0a, so "T forged" cannot start a line that looks like an
  // entry of its own.
  ASSERT_EQ(log.append(std::string("say \x02hi\x02\r\nT forged\x1b[2J\0end", 26)), std::nullopt);
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"),
            "T say \\x02hi\\x02\\x0d\\x0aT forged\\x1b[2J\\x00end\n");
}

// Several programs may write to one log; each line says which game server it is about, as the
// settings name it at the time of the entry.
TEST_F(Audit, the_subject_follows_the_stamp_as_it_is_at_each_entry) {
  std::string server = "127.0.0.1:28000";
  // Captured by reference, so each append sees the value of that moment. The subject is escaped
  // like the entry, and an empty one leaves no extra space behind the stamp.
  log.Subject = [&server] { return server; };
  ASSERT_EQ(log.append("<Vex> a@b: say hi"), std::nullopt);
  server = "game.example.org:28001\n";
  ASSERT_EQ(log.append("second"), std::nullopt);
  server.clear();
  ASSERT_EQ(log.append("third"), std::nullopt);
  EXPECT_EQ(dir.readFile("vexmoor-audit.log"),
            "T 127.0.0.1:28000 <Vex> a@b: say hi\n"
            "T game.example.org:28001\\x0a second\n"
            "T third\n");
}

TEST_F(Audit, a_missing_folder_is_made_as_for_the_settings_file) {
  AuditLog first(dir.path("config/vexmoor/vexmoor-audit.log"));
  // This log is a separate object, so the fixture's fixed stamp does not apply to it.
  first.TimeStamp = [] { return std::string("T"); };
  ASSERT_EQ(first.append("x"), std::nullopt);
  EXPECT_EQ(dir.readFile("config/vexmoor/vexmoor-audit.log"), "T x\n");
  EXPECT_EQ(dir.mode("config/vexmoor"), 0700u);
}

// Each 9 of the shape stands for a digit, each + for a sign.
bool hasShape(const std::string& text, const std::string& shape) {
  // Equal lengths are needed first, since the loop uses one index for both texts.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool fits = shape[i] == '9'   ? c >= '0' && c <= '9'
                      : shape[i] == '+' ? c == '+' || c == '-'
                                        : c == shape[i];
    if (!fits) return false;
  }
  return true;
}

TEST(AuditTimeStamp, is_local_date_time_and_offset) {
  const std::string stamp = localTimeStamp();
  // Only the layout is checked, as the values depend on the clock and the time zone; either sign
  // is accepted for zones east and west.
  EXPECT_TRUE(hasShape(stamp, "9999-99-99 99:99:99 +9999")) << stamp;
}

}  // namespace
}  // namespace platform
