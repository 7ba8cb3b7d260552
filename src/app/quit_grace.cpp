/*
 * Two timers local to the call end the event loop: one polls the IRC client every 20 ms, the other
 * fires once at the deadline.
 */
#include "app/quit_grace.h"

#include <QTimer>

namespace app {

void letIrcQuitGo(QCoreApplication& application, Program& program) {
  if (!program.client.IsConnected()) return;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &application, &QCoreApplication::quit);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!program.client.IsConnected()) application.quit();
  });
  deadline.start(kQuitGraceMs);
  watch.start(20);
  application.exec();
}

}  // namespace app
