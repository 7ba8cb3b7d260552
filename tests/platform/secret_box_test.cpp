/*
 * Checks that SecretBox turns a password into prefixed text that opens with the same 32-byte key,
 * and that the key survives the way through its file. Damaged text or another key gives no value
 * at all instead of a wrong password. Reading a key file also takes away access for group and
 * others and reports that it did so. A file that is missing, has the wrong size or cannot be read
 * gets a status of its own.
 */
#include "platform/secret_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

TEST(SecretBox, protected_text_opens_to_the_password_and_does_not_show_it) {
  const SecretBox box = SecretBox::generate();
  // Beside a plain password the samples hold ini syntax with raw bytes, a long text, and one that
  // starts with a zero byte, which would come out empty if it were handled as a C string.
  for (const std::string& plain : {std::string("hunter2"), std::string("a b=c;\"d\x02\xB9"),
                                   std::string(3000, 'p'), std::string("\0x", 2)}) {
    const std::string stored = box.protect(plain);
    EXPECT_TRUE(stored.starts_with("{vexmoor-secretbox}")) << stored;
    EXPECT_EQ(stored.find(plain), std::string::npos);
    // IniFile::writeText turns line breaks into blanks, so stored text that held one would not
    // come back the same from an ini file.
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(box.unprotect(stored), plain);
  }
}

TEST(SecretBox, each_protection_uses_a_new_nonce) {
  const SecretBox box = SecretBox::generate();
  // Key and text are the same in both calls, so the difference can only come from the nonce.
  EXPECT_NE(box.protect("same"), box.protect("same"));
}

TEST(SecretBox, another_key_opens_nothing) {
  const std::string stored = SecretBox::generate().protect("hunter2");
  EXPECT_EQ(SecretBox::generate().unprotect(stored), std::nullopt);
}

struct DamagedCase {
  const char* name;
  std::string stored;
};

class SecretBoxDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(SecretBoxDamaged, opens_to_nothing) {
  // The same key made kGood, so a row fails to open because of its damage and not because of the
  // key.
  EXPECT_EQ(SecretBox::fromKey(std::string(32, 'k'))->unprotect(GetParam().stored), std::nullopt);
}

std::string flippedLastCharacter(std::string text) {
  // Padding takes at most the last two characters of Base64, so the third from the end is data. It
  // becomes A, or B where it was A already, so the text differs and still consists of Base64
  // characters. The text must have at least three characters.
  text[text.size() - 3] = text[text.size() - 3] == 'A' ? 'B' : 'A';
  return text;
}

// Has to stand before the table: objects at namespace scope in one file are initialised in order,
// and two rows are made from this text.
const std::string kGood = SecretBox::fromKey(std::string(32, 'k'))->protect("hunter2");

// The rows fail at different steps. AAAA is valid Base64 but gives only 3 bytes, and cutting 8
// characters takes away two whole groups of four, so the rest can still be decoded.
const DamagedCase kDamagedCases[] = {
    {"plain_text", "hunter2"},
    {"prefix_only", "{vexmoor-secretbox}"},
    {"not_base64", "{vexmoor-secretbox}!!!!"},
    {"too_short_for_nonce_and_tag", "{vexmoor-secretbox}AAAA"},
    {"cut_short", kGood.substr(0, kGood.size() - 8)},
    {"one_character_changed", flippedLastCharacter(kGood)},
};

INSTANTIATE_TEST_SUITE_P(Table, SecretBoxDamaged, testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecretBox, only_prefixed_text_counts_as_protected) {
  EXPECT_TRUE(SecretBox::isProtected("{vexmoor-secretbox}abc"));
  EXPECT_FALSE(SecretBox::isProtected("hunter2"));
  // The prefix counts only at the very start; one blank in front makes it plain text.
  EXPECT_FALSE(SecretBox::isProtected(" {vexmoor-secretbox}abc"));
}

TEST(SecretBox, key_must_have_32_bytes) {
  EXPECT_FALSE(SecretBox::fromKey(std::string(31, 'k')));
  EXPECT_FALSE(SecretBox::fromKey(std::string(33, 'k')));
  EXPECT_TRUE(SecretBox::fromKey(std::string(32, 'k')));
}

TEST(KeyFile, written_key_reads_back_with_mode_0600) {
  ScratchDirectory dir(testing::TempDir());
  const SecretBox box = SecretBox::generate();
  ASSERT_EQ(writeKeyFile(dir.path("vexmoor.ini.key"), box), std::nullopt);
  EXPECT_EQ(dir.mode("vexmoor.ini.key"), 0600u);

  const KeyFileRead read = readKeyFile(dir.path("vexmoor.ini.key"));
  ASSERT_EQ(read.status, KeyFileRead::Status::loaded);
  // The key is not compared directly: the box that was read opens what the written one protected,
  // so both hold the same key.
  EXPECT_EQ(read.box->unprotect(box.protect("hunter2")), "hunter2");
}

TEST(KeyFile, one_open_to_others_is_made_private_as_it_is_read) {
  ScratchDirectory dir(testing::TempDir());
  const std::string path = dir.path("vexmoor.ini.key");
  ASSERT_EQ(writeKeyFile(path, SecretBox::generate()), std::nullopt);
  EXPECT_FALSE(readKeyFile(path).madePrivate);
  // The first three modes give group or others some access and end as 0600. 0700 gives them none,
  // so it is left alone, with its execute bit. Each round sets the mode afresh, as the read before
  // it may have changed it.
  for (const mode_t open : {0644, 0640, 0602, 0700}) {
    SCOPED_TRACE(open);
    ASSERT_EQ(::chmod(path.c_str(), open), 0);
    const KeyFileRead read = readKeyFile(path);
    EXPECT_EQ(read.status, KeyFileRead::Status::loaded);
    EXPECT_EQ(read.madePrivate, open != 0700);
    EXPECT_EQ(dir.mode("vexmoor.ini.key"), open == 0700 ? 0700u : 0600u);
  }
}

TEST(KeyFile, missing_wrong_size_and_unreadable_are_told_apart) {
  ScratchDirectory dir(testing::TempDir());
  EXPECT_EQ(readKeyFile(dir.path("absent")).status, KeyFileRead::Status::missing);

  const std::string key(SecretBox::kKeySize, 'k');
  // The reason names the size found, and a line feed at the end is mentioned as well: 32 key bytes
  // and one more make 33. The extra byte is not cut off to make the key fit.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } wrongSizes[] = {
      {"short", "too short", "it holds 9 bytes, not 32"},
      {"empty", "", "it holds 0 bytes, not 32"},
      {"key_and_a_line_feed", key + "\n", "it holds 33 bytes, not 32, ending in a line feed"},
  };
  for (const auto& row : wrongSizes) {
    SCOPED_TRACE(row.name);
    dir.writeFile(row.name, row.bytes);
    const KeyFileRead read = readKeyFile(dir.path(row.name));
    EXPECT_EQ(read.status, KeyFileRead::Status::notAKey);
    EXPECT_EQ(read.reason, row.reason);
  }

  const KeyFileRead directory = readKeyFile(dir.path());
  EXPECT_EQ(directory.status, KeyFileRead::Status::unreadable);
  EXPECT_EQ(directory.reason, "Is a directory");
}

}  // namespace
}  // namespace platform
