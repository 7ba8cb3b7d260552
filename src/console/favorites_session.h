// The console session as the favourites list sees it.
#pragma once

#include "config/favorites_list.h"
#include "console/console_session.h"
#include "platform/link.h"

namespace console {

// Passes the favourites list's calls straight to one console session and keeps no state of its
// own: the button states are read from the session's controls and the connection from the link at
// each call. Both references must outlive this object.
class FavoritesSession final : public config::FavoritesConsole {
 public:
  FavoritesSession(ConsoleSession& session, const platform::Link& link)
      : session_(session), link_(link) {}
  bool startEnabled() const override { return session_.controls().StartButton; }
  bool stopEnabled() const override { return session_.controls().StopButton; }
  bool connected() const override { return link_.isConnected(); }
  void StartButtonClick() override { session_.StartButtonClick(); }
  void StopButtonClick() override { session_.StopButtonClick(); }

 private:
  ConsoleSession& session_;
  const platform::Link& link_;
};

}  // namespace console
