// A whole program on fake links and the manual clock for the tests of the windows.
#pragma once

#include <QDir>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "config/settings_file.h"
#include "platform/manual_clock.h"
#include "platform/testing/fake_link.h"
#include "platform/testing/fake_local_addresses.h"
#include "platform/testing/scratch_directory.h"

namespace testing_ui {

using Texts = std::vector<std::string>;

// The program, its links and clock, and its settings file in a folder of its own.
struct FakeProgram {
  explicit FakeProgram(const std::string& settings = "[data]\nircserver=irc.example.net\n") {
    scratch.writeFile("vexmoor.ini", settings);
    makeProgram();
  }
  // A program anew from the settings file as it stands.
  void makeProgram() {
    program = std::make_unique<app::Program>(path, config::LoadSettings(path), clock, console,
                                             irc, addresses);
  }

  platform::ScratchDirectory scratch{QDir::tempPath().toStdString()};
  std::string path = scratch.path("vexmoor.ini");
  platform::ManualClock clock;
  platform::FakeLink console;
  platform::FakeLink irc;
  platform::FakeLocalAddresses addresses;
  std::unique_ptr<app::Program> program;
};

// With a plain window standing in for the main window, and a console session whose link is
// up, so that the command queue writes to console.sent.
struct ProgramFixture : FakeProgram {
  ProgramFixture() {
    mainWindow = std::make_unique<QWidget>();
    mainWindow->setGeometry(100, 80, 800, 600);
    mainWindow->show();
    program->session.StartButtonClick();
    console.accept();
    // The console's prompt, without the login it would start: a silent console is left after 30 s.
    program->session.passwordPromptArrived();
    console.sent.clear();
  }
  // The session's start-up run to its end, so that the controls are those of a session up.
  void finishStartUp() {
    program->session.beginStartUp();
    clock.advance(60000);
    console.sent.clear();
  }
  // Console bytes as they come from the telnet stream, lines ended by CR LF.
  void feedConsole(const char* lines) {
    program->pipeline.assembler.TelnetDataAvailable(lines, std::strlen(lines));
  }
  // What was sent, without the line ends; emptied.
  Texts takeSent() {
    Texts lines;
    for (const std::string& line : console.sent) lines.push_back(line.substr(0, line.size() - 1));
    console.sent.clear();
    return lines;
  }

  std::unique_ptr<QWidget> mainWindow;
};

}  // namespace testing_ui
