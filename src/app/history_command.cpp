/*
 * Finds the store that holds the match history and prints a report from it. A file named on the
 * command line wins over the settings, where historyurl wins over historyfile. runHistoryCommand
 * reads the settings only if no file was named, opens the store for reading, asks it for one
 * player's matches or the recent ones, and passes the answer to a shared last step that prints it
 * and picks the exit code.
 */
#include "app/history_command.h"

#include <cstdio>
#include <optional>

#include "app/settings_start.h"
#include "config/settings_path.h"
#include "history/report.h"
#include "platform/url_password.h"

namespace app {
namespace {

void write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::string historyFilePath(const std::string& settingsPath, const config::AppSettings& settings) {
  const std::string name =
      settings.historyfile.empty() ? "vexmoor-history.sqlite" : settings.historyfile;
  // An absolute path is used as it stands.
  return name.starts_with('/') ? name : config::fileBesideSettings(settingsPath, name);
}

HistoryChoice chooseHistory(const std::string& settingsPath, const config::AppSettings& settings,
                            history::OpenFor purpose) {
  const std::string& url = settings.historyurl;
  if (url.empty())
    return {history::sqliteStore(historyFilePath(settingsPath, settings), purpose), {}};
  if (!platform::isPostgresUrl(url)) {
    // The address may carry a password and this text ends up on the terminal, so it goes through
    // withoutUrlPassword first.
    return {nullptr, "historyurl must begin with postgresql:// (it is \"" +
                         platform::withoutUrlPassword(url) + "\")"};
  }
  return {history::postgresStore(url, purpose), {}};
}

HistoryChoice chooseHistory(const std::optional<std::string>& file,
                            const std::string& settingsPath, const config::AppSettings& settings,
                            history::OpenFor purpose) {
  if (file) return {history::sqliteStore(*file, purpose), {}};
  return chooseHistory(settingsPath, settings, purpose);
}

int runHistoryCommand(const HistoryOptions& options, std::FILE* out, std::FILE* err) {
  StartSettings start;
  // With a file, start keeps its defaults, and chooseHistory returns before it looks at them.
  if (!options.file) {
    start = readSettings(options.configPath);
    for (const std::string& error : start.errors) std::fprintf(err, "vexmoor: %s\n", error.c_str());
    if (!start.errors.empty()) return 2;
  }
  HistoryChoice choice = chooseHistory(options.file, start.path, start.loaded.settings.data,
                                       history::OpenFor::reading);
  if (!choice.store) {
    std::fprintf(err, "vexmoor: %s\n", choice.error.c_str());
    return 2;
  }
  history::Store& store = *choice.store;
  // Nothing recorded yet is an empty report, with a line that says why; any other failure
  // is the line alone.
  const auto finish = [&](const std::optional<history::StoreError>& error, const auto& report) {
    const bool empty = error && error->kind == history::StoreError::Kind::empty;
    // report is a callable, so the text is built only when it will be printed.
    if (!error || empty) write(out, report());
    if (error) std::fprintf(err, "vexmoor: match history: %s\n", error->text.c_str());
    // An empty history counts as success and gives 0, though its line still goes to err.
    return error && !empty ? 1 : 0;
  };
  if (options.player) {
    const auto answer = store.playerMatches(*options.player, options.since, options.last);
    return finish(answer.error, [&] {
      return history::playerReport(answer.value, *options.player, options.format);
    });
  }
  const auto answer = store.recentMatches(options.since, options.last);
  return finish(answer.error, [&] { return history::matchesReport(answer.value, options.format); });
}

}  // namespace app
