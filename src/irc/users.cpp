/*
 * Owns the user records, sorted by nick without regard to case, so that a lookup is a binary
 * search. Add counts a reference on a known user or files a new record, and Release frees the
 * record with its last reference. As the order depends on the nick, Rename takes the record out
 * before changing it and files it again. A record whose nick another one takes over moves to
 * unfiled_, where lookups by nick no longer find it but Release and Rename still do.
 */
#include "irc/users.h"

#include <algorithm>

#include "irc/irc_case.h"

namespace irc {

TUsers::Records::const_iterator TUsers::lowerBound(std::string_view nick) const {
  return std::lower_bound(filed_.begin(), filed_.end(), nick,
                          [](const std::unique_ptr<TUser>& user, std::string_view key) {
                            return compareIgnoringCase(user->Nick(), key) < 0;
                          });
}

TUsers::Records::const_iterator TUsers::filedAt(std::string_view nick) const {
  const auto it = lowerBound(nick);
  return it != filed_.end() && sameIgnoringCase((*it)->Nick(), nick) ? it : filed_.end();
}

int TUsers::IndexOf(std::string_view nick) const {
  const auto it = filedAt(nick);
  return it == filed_.end() ? -1 : static_cast<int>(it - filed_.begin());
}

TUser* TUsers::Find(std::string_view nick) const {
  const auto it = filedAt(nick);
  return it == filed_.end() ? nullptr : it->get();
}

TUser& TUsers::Add(std::string_view nick, std::string_view address) {
  if (TUser* known = Find(nick)) {
    if (!address.empty()) known->address_ = address;
    ++known->refCount_;
    return *known;
  }
  const auto it = lowerBound(nick);
  return **filed_.insert(it, std::unique_ptr<TUser>(new TUser(nick, address)));
}

std::unique_ptr<TUser> TUsers::unlink(TUser& user) {
  const auto it = filedAt(user.Nick());
  // The nick alone is not enough: after a takeover it finds the newer record, and this one is in
  // unfiled_.
  if (it != filed_.end() && it->get() == &user) {
    auto owned = std::move(filed_[it - filed_.begin()]);
    filed_.erase(it);
    return owned;
  }
  const auto stale = std::find_if(unfiled_.begin(), unfiled_.end(),
                                  [&](const auto& record) { return record.get() == &user; });
  if (stale == unfiled_.end()) return nullptr;
  auto owned = std::move(*stale);
  unfiled_.erase(stale);
  return owned;
}

void TUsers::file(std::unique_ptr<TUser> user) {
  const auto it = lowerBound(user->Nick());
  if (it != filed_.end() && sameIgnoringCase((*it)->Nick(), user->Nick())) {
    auto& slot = filed_[it - filed_.begin()];
    // The displaced record is kept, not freed, because its references have not been released yet.
    unfiled_.push_back(std::move(slot));
    slot = std::move(user);
    return;
  }
  filed_.insert(it, std::move(user));
}

void TUsers::Release(TUser& user) {
  if (user.refCount_ > 1) {
    --user.refCount_;
    return;
  }
  unlink(user);  // the record is freed here
}

void TUsers::Rename(TUser& user, std::string_view newNick) {
  auto owned = unlink(user);
  if (!owned) return;
  owned->nick_ = newNick;
  file(std::move(owned));
}

void TUsers::Clear() {
  filed_.clear();
  unfiled_.clear();
}

}  // namespace irc
