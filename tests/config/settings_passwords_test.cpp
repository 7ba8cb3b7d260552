#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/settings_file.h"
#include "platform/ini_file.h"
#include "platform/private_file.h"
#include "platform/secret_box.h"
#include "platform/testing/scratch_directory.h"
#include "settings_file_fixture.h"

namespace config {
namespace {

using platform::IniFile;

// --- passwords ---

TEST_F(SettingsFile, passwords_are_stored_protected_in_0600_files) {
  StoredSettings settings;
  settings.data.rconpassword = "hunter2";
  settings.favorites = {{"Club", "10.0.0.1", "28000", "club-secret", ""}};
  save(settings);

  EXPECT_EQ(saved().find("hunter2"), std::string::npos);
  EXPECT_EQ(saved().find("club-secret"), std::string::npos);
  EXPECT_TRUE(stored("data", "rconpassword")->starts_with("{vexmoor-secretbox}"));
  EXPECT_TRUE(stored("favorite 1", "rcon")->starts_with("{vexmoor-secretbox}"));
  EXPECT_EQ(dir.mode("vexmoor.ini"), 0600u);
  EXPECT_EQ(dir.mode("vexmoor.ini.key"), 0600u);
  EXPECT_EQ(dir.listing(), "vexmoor.ini\nvexmoor.ini.key\n");

  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.settings.data.rconpassword, "hunter2");
  EXPECT_EQ(loaded.settings.favorites[0].rcon, "club-secret");
  EXPECT_TRUE(loaded.notices.empty());
}

TEST_F(SettingsFile, plain_password_of_an_old_file_loads_and_is_written_back_protected) {
  const LoadedSettings loaded = loadText(
      "[data]\nrconpassword=old plain\n"
      "[favorites]\nfavoritescount=1\n[favorite 1]\nrcon=fav plain\n");
  EXPECT_EQ(loaded.settings.data.rconpassword, "old plain");
  EXPECT_EQ(loaded.settings.favorites[0].rcon, "fav plain");
  EXPECT_TRUE(loaded.notices.empty());

  save(loaded.settings);
  EXPECT_EQ(saved().find("plain"), std::string::npos);
  const LoadedSettings reloaded = LoadSettings(path);
  EXPECT_EQ(reloaded.settings.data.rconpassword, "old plain");
  EXPECT_EQ(reloaded.settings.favorites[0].rcon, "fav plain");
}

TEST_F(SettingsFile, the_password_of_historyurl_is_stored_protected_and_the_rest_readable) {
  const LoadedSettings loaded =
      loadText("[data]\nhistoryurl=postgresql://league:s3cret@db.example:5432/history\n");
  EXPECT_EQ(loaded.settings.data.historyurl, "postgresql://league:s3cret@db.example:5432/history");
  save(loaded.settings);
  const std::string stored = *this->stored("data", "historyurl");
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_TRUE(stored.starts_with("postgresql://league:{vexmoor-secretbox}")) << stored;
  EXPECT_TRUE(stored.ends_with("@db.example:5432/history")) << stored;

  const LoadedSettings reloaded = LoadSettings(path);
  EXPECT_EQ(reloaded.settings.data.historyurl,
            "postgresql://league:s3cret@db.example:5432/history");
  EXPECT_TRUE(reloaded.notices.empty());
  // Saved again, it is protected once, not twice.
  save(reloaded.settings);
  EXPECT_EQ(LoadSettings(path).settings.data.historyurl,
            "postgresql://league:s3cret@db.example:5432/history");
}

TEST_F(SettingsFile, a_historyurl_password_the_key_cannot_open_is_said_and_kept_as_stored) {
  StoredSettings settings;
  settings.data.historyurl = "postgresql://league:s3cret@db/history";
  save(settings);
  const std::string stored = *this->stored("data", "historyurl");
  std::filesystem::remove(keyPath);
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.settings.data.historyurl, stored);
  EXPECT_EQ(loaded.notices,
            std::vector<std::string>{"stored password of historyurl cannot be decrypted (key file "
                                     "missing or changed); enter it again as historyurl= in " +
                                     path});
  save(loaded.settings);
  EXPECT_EQ(this->stored("data", "historyurl"), stored);
}

TEST_F(SettingsFile, long_password_survives_the_value_limit) {
  StoredSettings settings;
  settings.data.rconpassword = std::string(1800, 'p');  // protected text > 2047 characters
  save(settings);
  ASSERT_GT(stored("data", "rconpassword")->size(), IniFile::kValueLimit);
  EXPECT_EQ(LoadSettings(path).settings.data.rconpassword, settings.data.rconpassword);
}

TEST_F(SettingsFile, historyurl_with_a_long_password_survives_the_value_limit) {
  StoredSettings settings;
  settings.data.historyurl = "postgresql://league:" + std::string(1800, 'p') + "@db/history";
  save(settings);
  ASSERT_GT(stored("data", "historyurl")->size(), IniFile::kValueLimit);
  EXPECT_EQ(LoadSettings(path).settings.data.historyurl, settings.data.historyurl);
}

// Two protected passwords saved with a good key, whose stored texts a test holds the file to.
struct SettingsWithPasswords : SettingsFile {
  void saveTwoPasswords() {
    StoredSettings settings;
    settings.data.rconpassword = "hunter2";
    settings.favorites = {{"Club", "10.0.0.1", "28000", "club-secret", ""},
                          {"Open", "10.0.0.2", "28000", "", ""}};
    save(settings);
    adminStored = *stored("data", "rconpassword");
    clubStored = *stored("favorite 1", "rcon");
  }
  std::string adminStored;
  std::string clubStored;
};

struct BrokenKeyCase {
  const char* name;
  std::function<void(platform::ScratchDirectory&)> breakKey;
};

class SettingsBrokenKey : public SettingsWithPasswords,
                          public testing::WithParamInterface<BrokenKeyCase> {
 protected:
  void SetUp() override {
    saveTwoPasswords();
    GetParam().breakKey(dir);
  }
};

TEST_P(SettingsBrokenKey, password_is_empty_with_a_notice_and_written_back_unchanged) {
  LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.settings.data.rconpassword, "");
  EXPECT_EQ(loaded.settings.favorites[0].rcon, "");
  EXPECT_EQ(loaded.notices,
            (std::vector<std::string>{
                kUndecryptableAdmin,
                "stored admin password of favourite 1 (Club) cannot be decrypted (key file "
                "missing or changed); enter it again with Edit in Favorites"}));

  // The entry takes its stored text along when the list is reordered.
  std::swap(loaded.settings.favorites[0], loaded.settings.favorites[1]);
  save(loaded.settings);
  EXPECT_EQ(stored("data", "rconpassword"), adminStored);
  EXPECT_EQ(stored("favorite 1", "rcon"), "");
  EXPECT_EQ(stored("favorite 2", "rcon"), clubStored);
}

TEST_P(SettingsBrokenKey, a_new_password_replaces_the_unreadable_one) {
  LoadedSettings loaded = LoadSettings(path);
  loaded.settings.data.rconpassword = "fresh";
  save(loaded.settings);
  EXPECT_NE(stored("data", "rconpassword"), adminStored);

  const LoadedSettings reloaded = LoadSettings(path);
  EXPECT_EQ(reloaded.settings.data.rconpassword, "fresh");
  EXPECT_EQ(reloaded.notices.size(), 1u);  // the favourite's is still unreadable
  EXPECT_EQ(stored("favorite 1", "rcon"), clubStored);
}

const BrokenKeyCase kBrokenKeyCases[] = {
    {"key_file_removed",
     [](platform::ScratchDirectory& dir) {
       ASSERT_EQ(std::remove(dir.path("vexmoor.ini.key").c_str()), 0);
     }},
    {"key_file_replaced_by_another_key",
     [](platform::ScratchDirectory& dir) {
       ASSERT_EQ(
           platform::writeKeyFile(dir.path("vexmoor.ini.key"), platform::SecretBox::generate()),
           std::nullopt);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsBrokenKey, testing::ValuesIn(kBrokenKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each password that cannot be opened is named where it is entered again: in the window
// program's Setup or Favorites, or without a window under its key in the settings file.
TEST_F(SettingsFile, an_undecryptable_password_is_named_where_it_is_entered_again) {
  StoredSettings settings;
  settings.data.rconpassword = "hunter2";
  settings.data.ircsaslpassword = "account";
  settings.data.channelkey = "club key";
  settings.favorites = {{"Club", "10.0.0.1", "28000", "club-secret", ""}};
  save(settings);
  ASSERT_EQ(std::remove(keyPath.c_str()), 0);

  const std::string undecryptable = " cannot be decrypted (key file missing or changed); ";
  EXPECT_EQ(LoadSettings(path, EditedIn::setup).notices,
            (std::vector<std::string>{
                kUndecryptableAdmin,
                "stored IRC account password" + undecryptable + "enter it again in Setup",
                "stored channel key" + undecryptable + "enter it again in Setup",
                "stored admin password of favourite 1 (Club)" + undecryptable +
                    "enter it again with Edit in Favorites"}));
  const LoadedSettings headless = LoadSettings(path, EditedIn::file);
  EXPECT_EQ(
      headless.notices,
      (std::vector<std::string>{
          "stored admin password" + undecryptable + "enter it again as rconpassword= in " + path,
          "stored IRC account password" + undecryptable + "enter it again as ircsaslpassword= in " +
              path,
          "stored channel key" + undecryptable + "enter it again as channelkey= in " + path,
          "stored admin password of favourite 1 (Club)" + undecryptable +
              "enter it again as rcon= under [favorite 1] in " + path}));
  EXPECT_EQ(headless.editedIn, EditedIn::file);
}

TEST_F(SettingsFile, the_channel_key_is_stored_protected) {
  StoredSettings settings;
  settings.data.channelkey = "club key";
  save(settings);
  EXPECT_EQ(saved().find("club key"), std::string::npos);
  EXPECT_TRUE(stored("data", "channelkey")->starts_with("{vexmoor-secretbox}"));
  EXPECT_EQ(LoadSettings(path).settings.data.channelkey, "club key");
}

struct UnusableKeyCase {
  const char* name;
  std::function<void(platform::ScratchDirectory&)> breakKey;
  std::string reason;
};

// A key file that is there but cannot be used is kept: replacing it would lose every
// password it protects, where mending it (a line feed added by an editor) brings them back.
class SettingsUnusableKey : public SettingsWithPasswords,
                            public testing::WithParamInterface<UnusableKeyCase> {
 protected:
  void SetUp() override {
    saveTwoPasswords();
    GetParam().breakKey(dir);
    brokenKey = keyFileNow();
  }
  std::string keyFileNow() const {
    struct stat status {};
    if (::stat(keyPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return "<folder>";
    return dir.readFile("vexmoor.ini.key");
  }
  std::string mendNotice() const {
    return "key file " + keyPath + " cannot be used (" + GetParam().reason +
           "); it is left as it is and must be mended. Until then stored passwords cannot be "
           "opened and are saved back unchanged, and passwords in the clear are saved "
           "unprotected";
  }
  std::string brokenKey;
};

TEST_P(SettingsUnusableKey, is_never_replaced_and_passwords_are_written_back_as_they_were) {
  LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.notices, std::vector<std::string>{mendNotice()});
  EXPECT_EQ(loaded.settings.data.rconpassword, "");
  EXPECT_EQ(loaded.settings.favorites[0].rcon, "");

  loaded.settings.favorites[1].rcon = "typed";
  save(loaded.settings);
  EXPECT_EQ(keyFileNow(), brokenKey);
  EXPECT_EQ(stored("data", "rconpassword"), adminStored);
  EXPECT_EQ(stored("favorite 1", "rcon"), clubStored);
  EXPECT_EQ(stored("favorite 2", "rcon"), "typed");

  const LoadedSettings reloaded = LoadSettings(path);
  EXPECT_EQ(reloaded.settings.favorites[1].rcon, "typed");
  EXPECT_EQ(reloaded.notices, std::vector<std::string>{mendNotice()});
}

const UnusableKeyCase kUnusableKeyCases[] = {
    {"wrong_length",
     [](platform::ScratchDirectory& dir) { dir.writeFile("vexmoor.ini.key", "not 32 bytes"); },
     "it holds 12 bytes, not 32"},
    {"line_feed_added",
     [](platform::ScratchDirectory& dir) {
       dir.writeFile("vexmoor.ini.key", dir.readFile("vexmoor.ini.key") + "\n");
     },
     "it holds 33 bytes, not 32, ending in a line feed"},
    {"unreadable",
     [](platform::ScratchDirectory& dir) {
       ASSERT_EQ(std::remove(dir.path("vexmoor.ini.key").c_str()), 0);
       ASSERT_EQ(::mkdir(dir.path("vexmoor.ini.key").c_str(), 0700), 0);
     },
     "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsUnusableKey, testing::ValuesIn(kUnusableKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The key file breaks between the load and the save: the passwords opened at the start, and
// one typed during the run, stay protected under the key they were opened with.
class SettingsKeyBrokenDuringRun : public SettingsWithPasswords,
                                   public testing::WithParamInterface<UnusableKeyCase> {};

TEST_P(SettingsKeyBrokenDuringRun, keeps_the_passwords_protected_and_the_key_file_as_it_is) {
  saveTwoPasswords();
  const std::string goodKey = dir.readFile("vexmoor.ini.key");
  LoadedSettings loaded = LoadSettings(path);
  ASSERT_EQ(loaded.settings.data.rconpassword, "hunter2");
  GetParam().breakKey(dir);
  loaded.settings.favorites[1].rcon = "typed";
  save(loaded.settings, {}, &loaded.atLoad);
  for (const char* password : {"hunter2", "club-secret", "typed"}) {
    EXPECT_EQ(saved().find(password), std::string::npos) << password;
  }
  EXPECT_TRUE(std::filesystem::is_directory(keyPath) || dir.readFile("vexmoor.ini.key") != goodKey);

  // Mended, the key opens all three.
  std::filesystem::remove_all(keyPath);
  ASSERT_EQ(platform::writePrivateFile(keyPath, goodKey), std::nullopt);
  const LoadedSettings reloaded = LoadSettings(path);
  EXPECT_TRUE(reloaded.notices.empty());
  EXPECT_EQ(reloaded.settings.data.rconpassword, "hunter2");
  EXPECT_EQ(reloaded.settings.favorites[0].rcon, "club-secret");
  EXPECT_EQ(reloaded.settings.favorites[1].rcon, "typed");
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsKeyBrokenDuringRun, testing::ValuesIn(kUnusableKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, a_key_file_removed_during_the_run_is_written_again_with_the_same_key) {
  StoredSettings settings;
  settings.data.rconpassword = "hunter2";
  save(settings);
  const std::string goodKey = dir.readFile("vexmoor.ini.key");
  LoadedSettings loaded = LoadSettings(path);
  ASSERT_EQ(std::remove(keyPath.c_str()), 0);
  save(loaded.settings, {}, &loaded.atLoad);
  EXPECT_EQ(dir.readFile("vexmoor.ini.key"), goodKey);
  EXPECT_EQ(saved().find("hunter2"), std::string::npos);
  EXPECT_EQ(LoadSettings(path).settings.data.rconpassword, "hunter2");
}

TEST_F(SettingsFile, a_key_file_open_to_others_is_made_private_and_said_so) {
  StoredSettings settings;
  settings.data.rconpassword = "hunter2";
  save(settings);
  ASSERT_EQ(::chmod(keyPath.c_str(), 0644), 0);
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.settings.data.rconpassword, "hunter2");
  EXPECT_EQ(loaded.notices, std::vector<std::string>{"key file " + keyPath +
                                                     " was open to other users; its mode is "
                                                     "now 0600"});
  EXPECT_EQ(dir.mode("vexmoor.ini.key"), 0600u);
  EXPECT_TRUE(LoadSettings(path).notices.empty());
}

TEST_F(SettingsFile, damaged_protected_text_is_unreadable_not_plain) {
  const LoadedSettings loaded = loadText("[data]\nrconpassword={vexmoor-secretbox}AAAA\n");
  EXPECT_EQ(loaded.settings.data.rconpassword, "");
  EXPECT_EQ(loaded.notices, (std::vector<std::string>{kUndecryptableAdmin}));
  save(loaded.settings);
  EXPECT_EQ(stored("data", "rconpassword"), "{vexmoor-secretbox}AAAA");
}

TEST_F(SettingsFile, load_removes_what_a_save_cut_short_left_beside_the_files) {
  dir.writeFile("vexmoor.ini", "[data]\nnick=Kept\n");
  dir.writeFile("vexmoor.ini.tmp-Ab12Cd", "[data]\nnick=Half");
  dir.writeFile("vexmoor.ini.key.tmp-Ab12Cd", "half a key");
  dir.writeFile("notes.tmp-Ab12Cd", "theirs");
  EXPECT_EQ(LoadSettings(path).settings.data.nick, "Kept");
  EXPECT_EQ(dir.listing(), "notes.tmp-Ab12Cd\nvexmoor.ini\n");
}

TEST_F(SettingsFile, a_load_that_only_reads_leaves_the_files_of_a_save_in_progress) {
  dir.writeFile("vexmoor.ini", "[data]\nnick=Kept\n");
  dir.writeFile("vexmoor.ini.tmp-Ab12Cd", "[data]\nnick=Being");
  dir.writeFile("vexmoor.ini.key.tmp-Ab12Cd", "a key being written");
  EXPECT_EQ(LoadSettings(path, EditedIn::file, Leftovers::keep).settings.data.nick, "Kept");
  EXPECT_EQ(dir.listing(), "vexmoor.ini\nvexmoor.ini.key.tmp-Ab12Cd\nvexmoor.ini.tmp-Ab12Cd\n");
}

}  // namespace
}  // namespace config
