/*
 * Exercises a reference-counted registry of users keyed by nick, comparing addresses so that a
 * lookup must return the very same record and not an equal copy. Add takes a reference whether it
 * creates the record or finds it, and Release gives one back, freeing the record with the last.
 * Rename moves a record to another key and leaves its references alone, so a record can be alive
 * and yet not be found by nick.
 */
#include "irc/users.h"

#include <gtest/gtest.h>

namespace irc {
namespace {

TEST(TUsers, add_files_a_new_record_with_one_reference) {
  TUsers users;
  TUser& alice = users.Add("alice", "ali@host");
  EXPECT_EQ(alice.Nick(), "alice");
  EXPECT_EQ(alice.Address(), "ali@host");
  EXPECT_EQ(alice.Message, "");
  EXPECT_EQ(alice.RefCount(), 1);
  EXPECT_EQ(users.Find("alice"), &alice);
  EXPECT_EQ(users.Count(), 1);
}

TEST(TUsers, add_for_a_nick_in_other_case_returns_the_known_record_with_its_spelling) {
  TUsers users;
  TUser& alice = users.Add("Alice", "ali@host");
  EXPECT_EQ(&users.Add("aLICE", ""), &alice);
  EXPECT_EQ(alice.Nick(), "Alice");
  EXPECT_EQ(alice.RefCount(), 2);
  EXPECT_EQ(users.Count(), 1);
}

TEST(TUsers, add_keeps_the_known_address_unless_given_another) {
  TUsers users;
  TUser& alice = users.Add("alice", "ali@host");
  // An empty address stands for "not given" and leaves ali@host in place; a non-empty one replaces
  // it.
  users.Add("alice", "");
  EXPECT_EQ(alice.Address(), "ali@host");
  users.Add("alice", "ali@elsewhere");
  EXPECT_EQ(alice.Address(), "ali@elsewhere");
}

TEST(TUsers, the_server_record_has_the_empty_nick) {
  TUsers users;
  TUser& server = users.Add("", "irc.example.net");
  EXPECT_EQ(users.Find(""), &server);
  EXPECT_EQ(users.Find("irc.example.net"), nullptr);
  EXPECT_EQ(&users.Add("", "irc2.example.net"), &server);
  EXPECT_EQ(server.Address(), "irc2.example.net");
}

TEST(TUsers, release_frees_the_record_with_its_last_reference) {
  TUsers users;
  TUser& alice = users.Add("alice", "");
  users.Add("alice", "");
  users.Release(alice);
  // Stops the test on failure, because the next line reads through alice, which would dangle if
  // the first Release had freed the record.
  ASSERT_EQ(users.Find("alice"), &alice);
  EXPECT_EQ(alice.RefCount(), 1);
  users.Release(alice);
  EXPECT_EQ(users.Find("alice"), nullptr);
  EXPECT_EQ(users.Count(), 0);
}

TEST(TUsers, index_of_follows_nick_order_ignoring_case) {
  TUsers users;
  // Filed in reverse, so insertion order cannot pass for nick order. Plain byte order would put
  // "Bob" first, as 'B' sorts before 'a'.
  users.Add("carol", "");
  users.Add("Bob", "");
  users.Add("alice", "");
  EXPECT_EQ(users.IndexOf("ALICE"), 0);
  EXPECT_EQ(users.IndexOf("bob"), 1);
  EXPECT_EQ(users.IndexOf("Carol"), 2);
  EXPECT_EQ(users.IndexOf("dave"), -1);
}

// The brackets that RFC 1459 folds, and letters above ASCII, are distinct bytes here.
TEST(TUsers, only_ascii_letters_fold) {
  TUsers users;
  users.Add("nick[", "");
  users.Add("\xC4sa", "");
  EXPECT_EQ(users.Find("nick{"), nullptr);
  EXPECT_EQ(users.Find("\xE4sa"), nullptr);
  EXPECT_NE(users.Find("NICK["), nullptr);
  EXPECT_NE(users.Find("\xC4SA"), nullptr);
}

TEST(TUsers, renamed_record_is_found_and_released_under_its_new_nick_only) {
  TUsers users;
  TUser& alice = users.Add("alice", "ali@host");
  users.Rename(alice, "bob");
  EXPECT_EQ(alice.Nick(), "bob");
  EXPECT_EQ(users.Find("alice"), nullptr);
  EXPECT_EQ(users.Find("bob"), &alice);
  users.Release(alice);
  EXPECT_EQ(users.Find("bob"), nullptr);
  EXPECT_EQ(users.Count(), 0);
}

TEST(TUsers, rename_to_other_case_takes_the_new_spelling) {
  TUsers users;
  TUser& alice = users.Add("alice", "");
  users.Rename(alice, "Alice");
  // The old and new nicks are one key when case is ignored, so the record meets itself there and
  // must not be displaced.
  EXPECT_EQ(users.Find("alice"), &alice);
  EXPECT_EQ(alice.Nick(), "Alice");
  EXPECT_EQ(users.Count(), 1);
}

// A stale record (a member who quit keeps its reference) can bear the nick another user takes:
// the renamed user is found under it, the stale record lives on until given back.
TEST(TUsers, rename_onto_a_known_nick_files_the_renamed_record) {
  TUsers users;
  TUser& stale = users.Add("bob", "old@host");
  TUser& alice = users.Add("alice", "ali@host");
  users.Rename(alice, "BOB");
  EXPECT_EQ(users.Find("bob"), &alice);
  // Count covers the records filed under a nick: two are alive here, one is filed.
  EXPECT_EQ(users.Count(), 1);
  EXPECT_EQ(stale.Address(), "old@host");

  // Both records bear the nick bob, so the release must leave alone the entry that now belongs to
  // alice.
  users.Release(stale);
  EXPECT_EQ(users.Find("bob"), &alice);
  users.Rename(alice, "carol");
  EXPECT_EQ(users.Find("carol"), &alice);
  EXPECT_EQ(users.Find("bob"), nullptr);
}

TEST(TUsers, a_displaced_record_renamed_again_is_filed_again) {
  TUsers users;
  TUser& stale = users.Add("bob", "");
  TUser& alice = users.Add("alice", "");
  users.Rename(alice, "bob");
  // The stale record is filed nowhere, so its rename must not empty the bob key on the way.
  users.Rename(stale, "dave");
  EXPECT_EQ(users.Find("dave"), &stale);
  EXPECT_EQ(users.Find("bob"), &alice);
  users.Release(stale);
  EXPECT_EQ(users.Find("dave"), nullptr);
}

TEST(TUsers, clear_frees_every_record) {
  TUsers users;
  users.Add("alice", "");
  users.Add("alice", "");
  users.Add("bob", "");
  // Displaces bob, so Clear also meets a record that no nick leads to.
  users.Rename(users.Add("carol", ""), "bob");
  users.Clear();
  EXPECT_EQ(users.Count(), 0);
  EXPECT_EQ(users.Find("alice"), nullptr);
  EXPECT_EQ(users.Add("alice", "").RefCount(), 1);
}

}  // namespace
}  // namespace irc
