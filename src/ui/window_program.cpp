/*
 * Opens the settings, builds the program with its window, runs the Qt event loop and takes things
 * down in order. Settings are opened before the QApplication exists, so errors in them end the run
 * with status 2 and no window. WindowProgram owns clock, links, program and window, and its show
 * starts the program only once the window is placed and shown. After the loop the window is
 * destroyed first, while the program lives on for letIrcQuitGo.
 */
#include "ui/window_program.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>

#include "app/line_output.h"
#include "app/quit_grace.h"
#include "app/settings_start.h"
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

// The members passed to program_ are declared before it, so they are built before it and destroyed
// after it.
WindowProgram::WindowProgram(std::string settingsPath, config::LoadedSettings settings)
    : program_(std::move(settingsPath), std::move(settings), clock_, telnet_, ircTcp_,
               addresses_),
      window_(std::make_unique<TFormMain>(program_)) {}

// Defined here, where TFormMain is a complete type, because unique_ptr needs that to delete it.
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
  app::StartSettings settings = app::openSettings(configPath, config::EditedIn::setup);
  app::LineOutput err(stderr, false);
  for (const std::string& line : settings.errors) err.print("vexmoor: ", line);
  // Checked after the loop, so that all the errors are printed and not just the first.
  if (!settings.errors.empty()) return 2;
  // Said first on the console display, before the notices of the load.
  std::vector<std::string>& notices = settings.loaded.notices;
  notices.insert(notices.begin(), settings.notices.begin(), settings.notices.end());

  QApplication application(argc, argv);
  WindowProgram windows(settings.path, std::move(settings.loaded));
  windows.show();
  application.exec();
  windows.closeWindow();
  app::letIrcQuitGo(application, windows.program());
  return 0;
}

}  // namespace ui
