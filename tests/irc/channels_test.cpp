#include "irc/channels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace irc {

// Found by argument lookup, so it stays outside the anonymous namespace.
void PrintTo(const ChannelMember& member, std::ostream* out) {
  *out << '"' << member.Nick << "\"/" << member.Flags;
}

namespace {

using Members = std::vector<ChannelMember>;
using Updates = std::vector<std::string>;

std::string describe(TChannelUpdateType type, const TUser* user, int info) {
  static const char* const kNames[] = {"modes", "topic", "flags", "names", "nick",
                                       "join",  "part",  "kick",  "quit"};
  return std::string(kNames[type]) + " " + (user ? user->Nick() : "-") + " " + std::to_string(info);
}

class ChannelTest : public testing::Test {
 protected:
  ChannelTest() {
    channels.OnChannelUpdate = [this](TChannel& sender, TChannelUpdateType type, TUser* user,
                                      int info) {
      updates.push_back(sender.Name() + " " + describe(type, user, info));
    };
  }

  TUsers users;
  TChannels channels{users};
  Updates updates;
};

struct NameCase {
  const char* name;
  const char* entry;
  const char* nick;
  int flags;
};

class AddName : public ChannelTest, public testing::WithParamInterface<NameCase> {};

TEST_P(AddName, takes_the_marks_off_the_nick) {
  TChannel& channel = channels.Add("#chan");
  TUser* user = channel.AddName(GetParam().entry, "");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(channel.Members(), (Members{{GetParam().nick, GetParam().flags}}));
  EXPECT_EQ(users.Find(GetParam().nick), user);
  EXPECT_EQ(user->RefCount(), 1);
  EXPECT_EQ(updates, Updates{});
}

const NameCase kNameCases[] = {
    {"plain", "alice", "alice", 0},
    {"op", "@alice", "alice", mfOp},
    {"voice", "+alice", "alice", mfVoice},
    {"op_and_trailing_plus", "@alice+", "alice", mfOp | mfVoice},
    {"at_then_plus_keeps_the_plus", "@+alice", "+alice", mfOp},
    {"plus_then_at_keeps_the_at", "+@alice", "@alice", mfVoice},
    {"trailing_plus_without_at_stays", "alice+", "alice+", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, AddName, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, add_name_for_a_member_changes_nothing) {
  TChannel& channel = channels.Add("#chan");
  TUser* alice = channel.AddName("alice", "ali@host");
  EXPECT_EQ(alice->Address(), "ali@host");
  EXPECT_EQ(channel.AddName("@ALICE", ""), nullptr);
  EXPECT_EQ(channel.Members(), (Members{{"alice", 0}}));
  EXPECT_EQ(alice->RefCount(), 1);
}

TEST_F(ChannelTest, setters_store_and_report_even_an_unchanged_value) {
  TChannel& channel = channels.Add("#chan");
  channel.SetTopicText("gg");
  channel.SetTopicText("gg");
  channel.SetModes(cmSecret | cmKey);
  channel.SetLimit(10);
  channel.SetKey("sesame");
  EXPECT_EQ(channel.Topic(), "gg");
  EXPECT_EQ(channel.Modes(), cmSecret | cmKey);
  EXPECT_EQ(channel.Limit(), 10);
  EXPECT_EQ(channel.Key(), "sesame");
  EXPECT_EQ(updates, (Updates{"#chan topic - 0", "#chan topic - 0", "#chan modes - 0",
                              "#chan modes - 0", "#chan modes - 0"}));
}

TEST_F(ChannelTest, op_and_voice_marks_report_the_new_flags) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("bob", "");
  TUser* alice = channel.AddName("alice", "");
  channel.Devoice(alice);  // takes off a mark that is not there: nothing changes
  channel.Op(alice);
  channel.Voice(alice);
  channel.Deop(alice);
  channel.Devoice(alice);
  channel.Voice(alice);
  channel.Voice(alice);
  channel.Deop(alice);
  EXPECT_EQ(channel.Members(), (Members{{"bob", 0}, {"alice", mfVoice}}));
  EXPECT_EQ(updates, (Updates{"#chan flags alice 0", "#chan flags alice 1", "#chan flags alice 3",
                              "#chan flags alice 2", "#chan flags alice 0", "#chan flags alice 2",
                              "#chan flags alice 2", "#chan flags alice 2"}));
}

TEST_F(ChannelTest, marks_for_no_user_or_a_non_member_do_nothing) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("alice", "");
  channel.Op(nullptr);
  channel.Op(&users.Add("carol", ""));
  EXPECT_EQ(channel.Members(), (Members{{"alice", 0}}));
  EXPECT_EQ(updates, Updates{});
}

TEST_F(ChannelTest, member_joined_appends_with_no_flags_once) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("@alice", "");
  TUser& bob = users.Add("bob", "");
  channel.MemberJoined(&bob);
  channel.MemberJoined(&bob);
  channel.MemberJoined(nullptr);
  EXPECT_EQ(channel.Members(), (Members{{"alice", mfOp}, {"bob", 0}}));
  EXPECT_EQ(bob.RefCount(), 1);
  EXPECT_EQ(updates, Updates{"#chan join bob 1"});
}

struct LeaveCase {
  const char* name;
  void (TChannel::*leave)(TUser*);
  const char* update;
};

class MemberLeft : public ChannelTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(MemberLeft, reports_the_position_before_removing_the_member) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("alice", "");
  TUser* bob = channel.AddName("@bob", "");
  channel.AddName("carol", "");
  Members seen;
  channel.OnChannelUpdate = [&](TChannel& sender, TChannelUpdateType type, TUser* user, int info) {
    seen = sender.Members();
    updates.push_back(describe(type, user, info));
  };
  (channel.*GetParam().leave)(bob);
  EXPECT_EQ(updates, Updates{std::string(GetParam().update) + " bob 1"});
  EXPECT_EQ(seen, (Members{{"alice", 0}, {"bob", mfOp}, {"carol", 0}}));
  EXPECT_EQ(channel.Members(), (Members{{"alice", 0}, {"carol", 0}}));

  (channel.*GetParam().leave)(bob);
  (channel.*GetParam().leave)(nullptr);
  EXPECT_EQ(updates.size(), 1u);
}

const LeaveCase kLeaveCases[] = {
    {"part", &TChannel::MemberParted, "part"},
    {"kick", &TChannel::MemberKicked, "kick"},
    {"quit", &TChannel::MemberQuit, "quit"},
};

INSTANTIATE_TEST_SUITE_P(Table, MemberLeft, testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, rename_member_keeps_position_and_flags) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("bob", "");
  TUser* alice = channel.AddName("@Alice", "");
  channel.RenameMember(alice, "carol");
  EXPECT_EQ(channel.Members(), (Members{{"bob", 0}, {"carol", mfOp}}));
  EXPECT_EQ(updates, Updates{"#chan nick Alice 1"});
}

TEST_F(ChannelTest, rename_member_to_a_nick_in_the_list_leaves_both_entries) {
  TChannel& channel = channels.Add("#chan");
  TUser* alice = channel.AddName("alice", "");
  channel.AddName("bob", "");
  channel.RenameMember(alice, "bob");
  EXPECT_EQ(channel.Members(), (Members{{"bob", 0}, {"bob", 0}}));
}

TEST_F(ChannelTest, rename_of_a_non_member_does_nothing) {
  TChannel& channel = channels.Add("#chan");
  channel.AddName("alice", "");
  channel.RenameMember(&users.Add("carol", ""), "dave");
  EXPECT_EQ(channel.Members(), (Members{{"alice", 0}}));
  EXPECT_EQ(updates, Updates{});
}

TEST_F(ChannelTest, channels_are_found_in_name_order_ignoring_case) {
  channels.Add("#b");
  TChannel& upper = channels.Add("#Tribes");
  channels.Add("#a");
  EXPECT_EQ(channels.IndexOf("#A"), 0);
  EXPECT_EQ(channels.IndexOf("#b"), 1);
  EXPECT_EQ(channels.IndexOf("#tribes"), 2);
  EXPECT_EQ(channels.IndexOf("#c"), -1);
  EXPECT_EQ(channels.Find("#TRIBES"), &upper);
  EXPECT_EQ(upper.Name(), "#Tribes");
  EXPECT_EQ(channels.Find("#c"), nullptr);
}

TEST_F(ChannelTest, add_replaces_a_channel_of_the_same_name_with_a_fresh_record) {
  TChannel& old = channels.Add("#chan");
  old.Joined = true;
  old.LeaveReason = lrKicked;
  old.AddName("@alice", "");
  old.SetTopicText("gg");
  old.SetModes(cmKey);
  old.SetLimit(5);
  old.SetKey("k");
  TChannel& fresh = channels.Add("#CHAN");
  EXPECT_EQ(channels.Count(), 1);
  EXPECT_EQ(channels.Find("#chan"), &fresh);
  EXPECT_EQ(fresh.Name(), "#CHAN");
  EXPECT_EQ(fresh.Topic(), "");
  EXPECT_EQ(fresh.Modes(), 0);
  EXPECT_EQ(fresh.Limit(), 0);
  EXPECT_EQ(fresh.Key(), "");
  EXPECT_EQ(fresh.Members(), Members{});
  EXPECT_FALSE(fresh.Joined);
  EXPECT_EQ(fresh.LeaveReason, lrNone);
}

TEST_F(ChannelTest, a_channel_takes_the_handler_set_when_it_was_made) {
  channels.OnChannelUpdate = nullptr;
  TChannel& quiet = channels.Add("#quiet");
  channels.OnChannelUpdate = [this](TChannel&, TChannelUpdateType, TUser*, int) {
    updates.push_back("loud");
  };
  TChannel& loud = channels.Add("#loud");
  quiet.SetTopicText("x");
  loud.SetTopicText("x");
  EXPECT_EQ(updates, Updates{"loud"});
}

TEST_F(ChannelTest, remove_frees_the_named_channel_only) {
  channels.Add("#a");
  channels.Add("#b");
  channels.Remove("#A");
  channels.Remove("#none");
  EXPECT_EQ(channels.Find("#a"), nullptr);
  EXPECT_NE(channels.Find("#b"), nullptr);
  channels.Clear();
  EXPECT_EQ(channels.Count(), 0);
}

TEST_F(ChannelTest, rename_and_quit_apply_to_every_channel_in_name_order) {
  TUser* alice = channels.Add("#b").AddName("alice", "");
  channels.Add("#a").AddName("@alice", "");
  channels.Add("#c").AddName("bob", "");
  channels.RenameMember(alice, "carol");
  users.Rename(*alice, "carol");
  channels.MemberQuit(alice);
  EXPECT_EQ(updates,
            (Updates{"#a nick alice 0", "#b nick alice 0", "#a quit carol 0", "#b quit carol 0"}));
  EXPECT_EQ(channels.Find("#a")->Members(), Members{});
  EXPECT_EQ(channels.Find("#c")->Members(), (Members{{"bob", 0}}));
}

}  // namespace
}  // namespace irc
