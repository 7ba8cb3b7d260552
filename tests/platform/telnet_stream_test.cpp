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

const std::string kStartCompressing("\xff\xfa\x56\xff\xf0", 5);  // IAC SB COMPRESS2 IAC SE
// "hello" as a zlib stream: inflated, it would reach the console as text.
const std::string kDeflatedHello("\x78\x9c\xcb\x48\xcd\xc9\xc9\x07\x00\x06\x2c\x02\x15", 13);

// Compression was never agreed: a start of it ends the session before a byte is inflated.
TEST_F(Telnet, unasked_for_compression_ends_the_session_once_with_its_reason) {
  Chunks ends;
  telnet.closed = [&](const std::string& error) { ends.push_back(error); };
  link.receive("ok" + kStartCompressing + kDeflatedHello);
  link.receive(kDeflatedHello);  // what a peer may still send before the close takes hold
  EXPECT_EQ(received, Chunks{"ok"});
  EXPECT_EQ(link.closes, 1);
  EXPECT_EQ(ends, Chunks{std::string(TelnetStream::kCompressionRefused)});
  link.drop("");  // the link's own word of the end it was asked for
  EXPECT_EQ(ends.size(), 1u);

  link.accept();
  link.receive("fresh");
  link.drop("Connection reset by peer");
  EXPECT_EQ(received, (Chunks{"ok", "fresh"}));
  EXPECT_EQ(link.closes, 1);
  EXPECT_EQ(ends,
            (Chunks{std::string(TelnetStream::kCompressionRefused), "Connection reset by peer"}));
}

// However the network cuts the start of compression, nothing after it is read.
TEST_F(Telnet, unasked_for_compression_is_found_across_chunk_ends) {
  const std::string stream = "ab" + kStartCompressing + kDeflatedHello;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    FakeLink peer;
    TelnetStream stream_{peer};
    std::string plain;
    std::string end = "-";
    stream_.dataReceived = [&](std::string_view bytes) { plain.append(bytes); };
    stream_.closed = [&](const std::string& error) { end = error; };
    peer.accept();
    peer.receive(std::string_view(stream).substr(0, cut));
    peer.receive(std::string_view(stream).substr(cut));
    EXPECT_EQ(plain, "ab");
    EXPECT_EQ(end, TelnetStream::kCompressionRefused);
  }
}

struct NotCompressionCase {
  const char* name;
  std::string bytes;
  std::string plain;
};

// Byte 86 after an IAC and an SB that are no start of a subnegotiation is text or an option.
TEST_F(Telnet, bytes_like_the_start_of_compression_are_not_taken_for_it) {
  const NotCompressionCase cases[] = {
      {"doubled_iac_then_sb", std::string("a\xff\xff\xfa\x56z", 6),
       std::string("a\xff\xfa\x56z", 5)},
      {"option_byte_iac", std::string("a\xff\xfb\xff\xfa\x56z", 7), std::string("a\xfa\x56z", 4)},
      {"other_subnegotiation", std::string("a\xff\xfa\x18\x56\xff\xf0z", 8), "az"},
  };
  for (const NotCompressionCase& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    link.accept();
    link.receive(c.bytes);
    EXPECT_EQ(received, Chunks{c.plain});
    EXPECT_EQ(link.closes, 0);
  }
}

}  // namespace
}  // namespace platform
