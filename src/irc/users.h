// The directory of the users the client has heard from: one reference-counted record per
// nick, found by nick with the case of ASCII letters ignored. The client decides who holds
// references; the directory frees a record when the last one is given back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace irc {

class TUser {
 public:
  const std::string& Nick() const { return nick_; }
  // user@host, or a server's name; empty when never seen.
  const std::string& Address() const { return address_; }
  int RefCount() const { return refCount_; }

  // The text of the user's last PART, QUIT, away reply, or of a KICK given or received.
  std::string Message;

 private:
  friend class TUsers;
  TUser(std::string_view nick, std::string_view address) : nick_(nick), address_(address) {}

  std::string nick_;
  std::string address_;
  int refCount_ = 1;
};

class TUsers {
 public:
  TUsers() = default;
  TUsers(const TUsers&) = delete;
  TUsers& operator=(const TUsers&) = delete;

  // Position in nick order, or -1.
  int IndexOf(std::string_view nick) const;
  TUser* Find(std::string_view nick) const;
  int Count() const { return static_cast<int>(filed_.size()); }

  // Takes a reference: to the known record (its address replaced by a non-empty one), or to a
  // new one. The empty nick is a server's record.
  TUser& Add(std::string_view nick, std::string_view address);
  // Gives a reference back; the last one frees the record.
  void Release(TUser& user);
  // Files the record under its new nick only. A record filed there before stays alive, no
  // longer found, until its own references are given back.
  void Rename(TUser& user, std::string_view newNick);
  // Frees every record.
  void Clear();

 private:
  using Records = std::vector<std::unique_ptr<TUser>>;
  Records::const_iterator lowerBound(std::string_view nick) const;
  Records::const_iterator filedAt(std::string_view nick) const;
  // Takes the record out of its list and hands over its ownership.
  std::unique_ptr<TUser> unlink(TUser& user);
  void file(std::unique_ptr<TUser> user);

  Records filed_;    // in nick order, one per nick
  Records unfiled_;  // records whose nick a rename gave to another record
};

}  // namespace irc
