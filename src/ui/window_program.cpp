#include "ui/window_program.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>

#include "app/quit_grace.h"
#include "config/settings_path.h"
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

WindowProgram::ApplicationLook::ApplicationLook() {
  QApplication::setApplicationName(QString::fromUtf8(reporting::kTitle.data(),
                                                     qsizetype(reporting::kTitle.size())));
  QApplication::setFont(programFont());
}

WindowProgram::WindowProgram(std::string settingsPath, config::LoadedSettings settings)
    : program_(std::move(settingsPath), std::move(settings), clock_, telnet_, ircTcp_,
               addresses_),
      window_(std::make_unique<TFormMain>(program_)) {}

WindowProgram::~WindowProgram() = default;

void WindowProgram::show() {
  window_->applyPlacement();
  window_->show();
  program_.start(false);
  window_->refresh();
}

void WindowProgram::closeWindow() {
  window_.reset();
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
  WindowProgram windows(path, std::move(loaded));
  windows.show();
  application.exec();
  windows.closeWindow();
  app::letIrcQuitGo(application, windows.program());
  return 0;
}

}  // namespace ui
