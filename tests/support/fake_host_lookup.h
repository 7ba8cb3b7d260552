// A host lookup for tests that never leaves the machine: the names it is given are found at
// their addresses, every other name is not found. It answers from the event loop, as the
// system's resolver does.
#pragma once

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <utility>

#include "platform/qt/qt_tcp_link.h"

inline platform::HostLookup fakeHostLookup(std::map<QString, QHostAddress> known = {}) {
  return [known = std::move(known)](const QString& host, QObject* context,
                                    std::function<void(const QHostInfo&)> answered) {
    QHostInfo info;
    info.setHostName(host);
    if (const auto found = known.find(host); found != known.end()) {
      info.setAddresses({found->second});
    } else {
      info.setError(QHostInfo::HostNotFound);
      info.setErrorString("Host not found");
    }
    QTimer::singleShot(0, context, [answered = std::move(answered), info] { answered(info); });
  };
}
