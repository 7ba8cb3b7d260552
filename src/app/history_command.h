// The match history as the settings or the command line name it, and the front end that
// prints it: vexmoor --history [DB | --config PATH] [--last N] [--player NAME] [--since DATE]
//                              [--format text|csv|json]
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "config/app_settings.h"
#include "history/report.h"
#include "history/store.h"

namespace app {

// The SQLite file of the settings: historyfile (a relative one beside the settings file), or
// vexmoor-history.sqlite beside the settings file.
std::string historyFilePath(const std::string& settingsPath, const config::AppSettings& settings);

// The store the settings name (historyurl when set, else the file), or why there is none.
struct HistoryChoice {
  std::unique_ptr<history::Store> store;
  std::string error;  // one line, when there is no store
};
HistoryChoice chooseHistory(const std::string& settingsPath, const config::AppSettings& settings,
                            history::OpenFor purpose);
// The SQLite file that --history names, or else the store of the settings.
HistoryChoice chooseHistory(const std::optional<std::string>& file,
                            const std::string& settingsPath, const config::AppSettings& settings,
                            history::OpenFor purpose);

struct HistoryOptions {
  std::optional<std::string> file;  // the SQLite file to read; else the settings name it
  std::optional<std::string> configPath;
  int last = 10;                      // matches at most
  std::optional<std::string> player;  // one player's matches and totals
  history::UnixTime since = 0;        // matches that ended from then on
  history::Format format = history::Format::text;
};

// Prints the report to out; returns the exit code: 0, 1 when the history cannot be read, 2
// for unreadable settings or a history the settings cannot name (one line on err). With a
// file the settings are not read.
int runHistoryCommand(const HistoryOptions& options, std::FILE* out, std::FILE* err);

}  // namespace app
