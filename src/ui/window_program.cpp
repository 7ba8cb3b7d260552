#include "ui/window_program.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>

#include "app/program.h"
#include "app/quit_grace.h"
#include "config/settings_file.h"
#include "config/settings_path.h"
#include "platform/qt/qt_clock.h"
#include "platform/qt/qt_local_addresses.h"
#include "platform/qt/qt_tcp_link.h"
#include "platform/telnet_stream.h"
#include "reporting/program_texts.h"
#include "ui/main_window.h"

namespace ui {

QFont programFont() {
  // Verdana where it is installed, else the system's sans-serif.
  QFont font(QFontDatabase::families().contains("Verdana") ? "Verdana" : "Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

int runWindowProgram(int& argc, char** argv, const std::optional<std::string>& configPath) {
  // Without a display Qt would end the process with an abort; say what to do instead.
  const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                       !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (!display) {
    std::fputs("vexmoor: no display for the window program (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set); vexmoor --headless runs without one\n",
               stderr);
    return 2;
  }
  const std::string path = configPath.value_or(config::defaultSettingsPath());
  config::LoadedSettings loaded = config::LoadSettings(path);
  if (loaded.error) {
    std::fprintf(stderr, "vexmoor: %s\n", loaded.error->c_str());
    return 2;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(reporting::kTitle.data(),
                                                     qsizetype(reporting::kTitle.size())));
  QApplication::setFont(programFont());
  platform::QtClock clock;
  platform::QtTcpLink consoleTcp;
  platform::TelnetStream telnet(consoleTcp);
  platform::QtTcpLink ircTcp;
  platform::QtLocalAddresses addresses;
  app::Program program(path, std::move(loaded), clock, telnet, ircTcp, addresses);
  {
    TFormMain window(program);
    window.applyPlacement();
    window.show();
    // What the first show runs: the program's start-up, and the sessions it is set to connect.
    program.start(false);
    window.refresh();
    application.exec();
  }
  app::letIrcQuitGo(application, program);
  return 0;
}

}  // namespace ui
