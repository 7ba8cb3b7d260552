// The window program: the program on a Qt event loop with its main window, until it closes.
#pragma once

#include <QFont>
#include <memory>
#include <optional>
#include <string>

#include "app/program.h"
#include "config/settings_file.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_local_addresses.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"

namespace ui {

class TFormMain;

// The font the window program is shown in; the fixed widths of the status bar panels and the
// grids are chosen for it.
QFont programFont();

// The program with its clock, links and main window, composed as vexmoor runs it. Built on a
// QApplication that exists; the benchmarks build this same one.
class WindowProgram {
 public:
  // settings: as loaded from settingsPath. Sets the program's name and font on the application.
  WindowProgram(std::string settingsPath, config::LoadedSettings settings);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // What the first show runs: the stored placement, the show, the program's start-up and the
  // sessions it is set to connect.
  void show();
  // The window goes before the program's last moments, which it must not watch.
  void closeWindow();

  app::Program& program() { return program_; }
  TFormMain& window() { return *window_; }

 private:
  // First, so that the program's name and font are set before any widget is built.
  struct ApplicationLook {
    ApplicationLook();
  } look_;
  platform::QtClock clock_;
  platform::QtTcpLink consoleTcp_;
  platform::TelnetStream telnet_{consoleTcp_};
  platform::QtTcpLink ircTcp_;
  platform::QtLocalAddresses addresses_;
  app::Program program_;
  std::unique_ptr<TFormMain> window_;
};

// Exit status: 0 after a normal close, 2 when the settings do not let it start (the file named
// by --config missing or unreadable, another program on the same file).
int runWindowProgram(int& argc, char** argv, const std::optional<std::string>& configPath);

}  // namespace ui
