#include "app/history_command.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "config/settings_file.h"
#include "config/settings_path.h"
#include "history/report.h"
#include "platform/url_password.h"
#include "platform/whole_number.h"

namespace app {
namespace {

struct HistoryOptions {
  std::optional<std::string> configPath;
  int last = 10;
  std::optional<std::string> player;
  history::UnixTime since = 0;
  history::Format format = history::Format::text;
};

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", in the local time zone.
std::optional<history::UnixTime> parseDate(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  char rest = 0;
  const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour,
                               &minute, &rest);
  // Exactly "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", one blank between.
  if (!(read == 3 && text.size() == 10) && !(read == 5 && text.size() == 16 && text[10] == ' ')) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_isdst = -1;
  const std::tm asked = parts;
  const std::time_t time = std::mktime(&parts);
  // mktime moves a day that does not exist (02-30) into the next month: refused.
  if (time == -1 || parts.tm_mday != asked.tm_mday || parts.tm_mon != asked.tm_mon ||
      parts.tm_hour != asked.tm_hour || hour > 23 || minute > 59) {
    return std::nullopt;
  }
  return static_cast<history::UnixTime>(time);
}

int usageError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "vexmoor: %s; see vexmoor --help\n", message.c_str());
  return 2;
}

// The options, or the exit code of a bad argument.
std::optional<HistoryOptions> parseOptions(int argc, char** argv, std::FILE* err, int& exitCode) {
  HistoryOptions options;
  exitCode = 2;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--history") continue;
    std::optional<std::string> value;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      value = std::string(arg.substr(equals + 1));
      arg = arg.substr(0, equals);
    }
    const bool takesValue = arg == "--config" || arg == "--last" || arg == "--player" ||
                            arg == "--since" || arg == "--format";
    if (!takesValue) {
      usageError(err, "unknown argument '" + std::string(argv[i]) + "' for --history");
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        usageError(err, std::string(arg) + " needs a value");
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (arg == "--config") {
      options.configPath = *value;
    } else if (arg == "--player") {
      if (value->empty()) {
        usageError(err, "--player needs a name");
        return std::nullopt;
      }
      options.player = *value;
    } else if (arg == "--last") {
      const std::optional<std::int32_t> last = platform::parseWholeNumber(*value);
      if (!last || *last < 1) {
        usageError(err, "--last needs a whole number of 1 or more");
        return std::nullopt;
      }
      options.last = *last;
    } else if (arg == "--since") {
      const std::optional<history::UnixTime> since = parseDate(*value);
      if (!since) {
        usageError(err, "--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\"");
        return std::nullopt;
      }
      options.since = *since;
    } else {
      const std::optional<history::Format> format = history::formatNamed(*value);
      if (!format) {
        usageError(err, "--format needs text, csv or json");
        return std::nullopt;
      }
      options.format = *format;
    }
  }
  return options;
}

void write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::string historyFilePath(const std::string& settingsPath, const config::AppSettings& settings) {
  const std::string name =
      settings.historyfile.empty() ? "vexmoor-history.sqlite" : settings.historyfile;
  if (name.starts_with('/')) return name;
  const std::size_t slash = settingsPath.find_last_of('/');
  return slash == std::string::npos ? name : settingsPath.substr(0, slash + 1) + name;
}

HistoryChoice chooseHistory(const std::string& settingsPath, const config::AppSettings& settings,
                            history::OpenFor purpose) {
  const std::string& url = settings.historyurl;
  if (url.empty())
    return {history::sqliteStore(historyFilePath(settingsPath, settings), purpose), {}};
  if (!url.starts_with("postgresql://") && !url.starts_with("postgres://")) {
    return {nullptr, "historyurl must begin with postgresql:// (it is \"" +
                         platform::withoutUrlPassword(url) + "\")"};
  }
  return {history::postgresStore(url, purpose), {}};
}

int runHistoryCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
  int exitCode = 0;
  const std::optional<HistoryOptions> options = parseOptions(argc, argv, err, exitCode);
  if (!options) return exitCode;
  const std::string settingsPath = options->configPath.value_or(config::defaultSettingsPath());
  const config::LoadedSettings loaded = config::LoadSettings(settingsPath);
  if (loaded.error) {
    std::fprintf(err, "vexmoor: %s\n", loaded.error->c_str());
    return 2;
  }
  HistoryChoice choice =
      chooseHistory(settingsPath, loaded.settings.data, history::OpenFor::reading);
  if (!choice.store) {
    std::fprintf(err, "vexmoor: %s\n", choice.error.c_str());
    return 2;
  }
  history::Store& store = *choice.store;
  // Nothing recorded yet is an empty report, with a line that says why; any other failure
  // is the line alone.
  const auto finish = [&](const std::optional<history::StoreError>& error, const auto& report) {
    const bool empty = error && error->kind == history::StoreError::Kind::empty;
    if (!error || empty) write(out, report());
    if (error) std::fprintf(err, "vexmoor: match history: %s\n", error->text.c_str());
    return error && !empty ? 1 : 0;
  };
  if (options->player) {
    const auto answer = store.playerMatches(*options->player, options->since, options->last);
    return finish(answer.error, [&] {
      return history::playerReport(answer.value, *options->player, options->format);
    });
  }
  const auto answer = store.recentMatches(options->since, options->last);
  return finish(answer.error,
                [&] { return history::matchesReport(answer.value, options->format); });
}

}  // namespace app
