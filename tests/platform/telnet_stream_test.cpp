#include "platform/telnet_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_link.h"

namespace platform {
namespace {

using Chunks = std::vector<std::string>;

struct Telnet : testing::Test {
  FakeLink link;
  TelnetStream telnet{link};
  Chunks received;
  void SetUp() override {
    telnet.dataReceived = [this](std::string_view bytes) { received.emplace_back(bytes); };
    link.accept();
  }
};

TEST_F(Telnet, option_requests_are_refused_and_the_text_around_them_is_one_chunk) {
  const std::string doEcho("\xff\xfd\x01", 3);
  const std::string willSuppressGoAhead("\xff\xfb\x03", 3);
  link.receive("Enter " + doEcho + "Pass" + willSuppressGoAhead + "word:");
  EXPECT_EQ(received, Chunks{"Enter Password:"});
  EXPECT_EQ(link.sent, Chunks{std::string("\xff\xfc\x01\xff\xfe\x03", 6)});
}

TEST_F(Telnet, a_request_cut_between_chunks_is_still_understood) {
  link.receive(std::string("ab\xff", 3));
  link.receive(
      std::string("\xfd\x18"
                  "cd",
                  4));
  EXPECT_EQ(received, (Chunks{"ab", "cd"}));
  EXPECT_EQ(link.sent, Chunks{std::string("\xff\xfc\x18", 3)});
}

TEST_F(Telnet, plain_bytes_pass_in_order_and_a_doubled_iac_is_one_byte) {
  link.receive(std::string("\xe9t\xe9\r\n\xff\xff!", 8));
  EXPECT_EQ(received, Chunks{std::string("\xe9t\xe9\r\n\xff!", 7)});
}

TEST_F(Telnet, commands_are_sent_with_their_iac_bytes_doubled) {
  telnet.send(std::string("say \xff\n", 6));
  EXPECT_EQ(link.sent, Chunks{std::string("say \xff\xff\n", 7)});
  link.drop("");
  telnet.send("lost\n");
  EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(Telnet, each_connection_starts_afresh_and_closes_are_passed_on) {
  std::string closedWith = "-";
  telnet.closed = [&](const std::string& error) { closedWith = error; };
  link.receive(std::string("\xff", 1));  // half a command, then the connection ends
  link.drop("Connection reset by peer");
  EXPECT_EQ(closedWith, "Connection reset by peer");
  link.accept();
  link.receive("fresh");
  EXPECT_EQ(received, Chunks{"fresh"});
}

// Compression was never agreed, but libtelnet starts inflating after this subnegotiation, and
// bytes that are no compressed stream are an error it cannot recover from.
TEST_F(Telnet, a_protocol_error_ends_the_session_once_with_its_reason) {
  Chunks ends;
  telnet.closed = [&](const std::string& error) { ends.push_back(error); };
  const std::string startCompressing("\xff\xfa\x56\xff\xf0", 5);
  link.receive("ok" + startCompressing + "garbage!");
  EXPECT_EQ(received, Chunks{"ok"});
  EXPECT_EQ(link.closes, 1);
  EXPECT_EQ(ends, Chunks{"telnet protocol error: inflate() failed: data error"});
  link.drop("");  // the link's own word of the end it was asked for
  EXPECT_EQ(ends.size(), 1u);

  link.accept();
  link.receive("fresh");
  link.drop("Connection reset by peer");
  EXPECT_EQ(received, (Chunks{"ok", "fresh"}));
  EXPECT_EQ(link.closes, 1);
  EXPECT_EQ(ends, (Chunks{"telnet protocol error: inflate() failed: data error",
                          "Connection reset by peer"}));
}

}  // namespace
}  // namespace platform
