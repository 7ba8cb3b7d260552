// The last moments of a front end: the IRC quit is given a short time to reach the server.
#pragma once

#include <QCoreApplication>

#include "app/program.h"

namespace app {

// How long the IRC quit may take at shut-down before the program ends anyway.
inline constexpr int kQuitGraceMs = 3000;

// After Program::shutDown: runs the event loop until the IRC link is closed or the grace time
// is over, whichever comes first.
void letIrcQuitGo(QCoreApplication& application, Program& program);

}  // namespace app
