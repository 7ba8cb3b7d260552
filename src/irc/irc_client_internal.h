// What the files of TIRCClient share and no one else needs: the hold on a user record for the
// length of a handler, and the numbers of the SASL replies.
#pragma once

#include <cstdint>
#include <string_view>

#include "irc/irc_client.h"
#include "irc/users.h"

namespace irc {

constexpr auto npos = std::string_view::npos;

// SASL replies: logged in, logged out, nick locked, success, failure, too long, aborted,
// already logged in, the mechanisms offered.
constexpr int kSaslFirst = 900;
constexpr int kSaslLast = 908;
constexpr int kSaslSuccess = 903;

// A reference to a user record for the length of a handler. A handler that reconnects clears
// the directory; the reference went with it.
class TIRCClient::Hold {
 public:
  Hold(TIRCClient& client, TUser& user)
      : client_(client), user_(user), directory_(client.directory_) {}
  ~Hold() {
    if (client_.directory_ == directory_) client_.users_.Release(user_);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  TUser& user() const { return user_; }

 private:
  TIRCClient& client_;
  TUser& user_;
  std::uint64_t directory_;
};

}  // namespace irc
