/*
 * Resolves the machine's own host name and keeps the IPv4 addresses in the order of the answer. A
 * missing name or failed lookup gives an empty list with an error text; an answer without IPv4
 * addresses gives just an empty list.
 */
#include "platform/qt/qt_local_addresses.h"

#include <QHostAddress>
#include <QHostInfo>

namespace platform {

LocalAddressList QtLocalAddresses::list() {
  static const std::string kCannot = "cannot list the local addresses: ";
  const QString name = QHostInfo::localHostName();
  if (name.isEmpty()) return {{}, kCannot + "the local host name is unknown"};
  const QHostInfo info = QHostInfo::fromName(name);
  if (info.error() != QHostInfo::NoError) {
    return {{}, kCannot + name.toStdString() + ": " + info.errorString().toStdString()};
  }
  LocalAddressList found;
  for (const QHostAddress& address : info.addresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
      found.addresses.push_back(address.toString().toStdString());
    }
  }
  return found;
}

}  // namespace platform
