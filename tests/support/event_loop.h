// For tests on Qt's real event loop: run it until a condition holds, with a deadline.
#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until done() holds or deadlineMs pass; returns done().
template <typename Done>
bool runUntil(Done done, int deadlineMs = 20000) {
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  deadline.start(deadlineMs);
  poll.start(1);
  loop.exec();
  return done();
}
