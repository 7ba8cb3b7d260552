/*
 * Turns the words after the program's name into an Arguments value or one line of error text. The
 * loop in parseArguments looks each word up in kOptions, finds its value and stores it, while the
 * modes and the options tied to a mode are only noted. The front end is chosen after the loop and
 * the combinations are checked last, because an option may stand before the mode it belongs to.
 * The first mistake found ends the reading. Nothing is printed or opened here.
 */
#include "app/arguments.h"

#include <cstdint>
#include <ctime>

#include "platform/url_password.h"
#include "platform/whole_number.h"

namespace app {
namespace {

// Two spellings may share one value, as -h and --help do. The switch in parseArguments has a case
// for each value and no default, so a new option needs a row in kOptions and a case there.
enum class Option {
  help,
  version,
  headless,
  replay,
  config,
  stepMs,
  grids,
  record,
  noTimestamps,
  history,
  last,
  player,
  since,
  format,
};

// Whether an option takes a value: none, always, or one that may follow it (a word that
// does not begin with '-', or after "=").
enum class Takes { nothing, value, maybeValue };

// The name is stored without "=", since parseArguments cuts a joined value off before the lookup.
struct OptionName {
  std::string_view name;
  Option option;
  Takes takes;
};

// clang-format off
constexpr OptionName kOptions[] = {
    {"-h", Option::help, Takes::nothing},
    {"--help", Option::help, Takes::nothing},
    {"--version", Option::version, Takes::nothing},
    {"--headless", Option::headless, Takes::nothing},
    {"--replay", Option::replay, Takes::value},
    {"--config", Option::config, Takes::value},
    {"--step-ms", Option::stepMs, Takes::value},
    {"--grids", Option::grids, Takes::nothing},
    {"--record", Option::record, Takes::value},
    {"--no-timestamps", Option::noTimestamps, Takes::nothing},
    {"--history", Option::history, Takes::maybeValue},
    {"--last", Option::last, Takes::value},
    {"--player", Option::player, Takes::value},
    {"--since", Option::since, Takes::value},
    {"--format", Option::format, Takes::value},
};
// clang-format on

const OptionName* find(std::string_view name) {
  // Only the whole name matches, letter case included: "--rep" does not find --replay.
  for (const OptionName& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", one blank between, in the local time zone.
std::optional<std::int64_t> parseLocalTime(std::string_view text) {
  // Every D a digit, the rest as written: no sign, no blank in place of a digit.
  constexpr std::string_view kShape = "DDDD-DD-DD DD:DD";
  // Only 10 or 16 characters pass. The loop below relies on this to stay inside kShape, and so do
  // the hour and minute, read at positions 11 and 14.
  if (text.size() != 10 && text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'D' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  // Needs the shape check above, as it takes every character for a digit: in "2024-03-09",
  // number(5, 2) reads "03" and gives 3.
  const auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = text.size() > 10 ? number(11, 2) : 0;
  const int minute = text.size() > 10 ? number(14, 2) : 0;
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so 2024-03-09 is stored as 124, 2 and 9.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  parts.tm_isdst = -1;
  // mktime rewrites parts with the normalized date, so the request is kept for comparison. Month
  // 13, for instance, comes back as January, and 10:60 as 11:00.
  const std::tm asked = parts;
  const std::time_t time = std::mktime(&parts);
  // mktime moves a day that does not exist (02-30) into the next month: refused.
  if (time == -1 || parts.tm_mday != asked.tm_mday || parts.tm_mon != asked.tm_mon ||
      parts.tm_hour != asked.tm_hour || hour > 23 || minute > 59) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(time);
}

// Which of the options that go with one front end only were given.
struct Given {
  // The value cannot show this, since the default of 1000 may also be typed.
  bool stepMs = false;
  bool historyOption = false;  // --last, --player, --since or --format
};

// The checks that need every argument read.
std::optional<std::string> combinationError(const Arguments& arguments, const Given& given) {
  // With no mode given all three are false, so an option tied to a mode is refused for the window
  // program too.
  const bool headless = arguments.frontEnd == FrontEnd::headless;
  const bool replay = arguments.frontEnd == FrontEnd::replay;
  const bool history = arguments.frontEnd == FrontEnd::history;
  if ((given.stepMs || arguments.grids) && !replay) return "--step-ms and --grids go with --replay";
  // No flags are needed for these two: only their options move them from their defaults, absent
  // and true.
  if ((arguments.recordFile || !arguments.timestamps) && !headless) {
    return "--record and --no-timestamps go with --headless";
  }
  // Tested before the next check, which would also catch "--replay F --history --last 5" but would
  // ask for a --history that is already there.
  if (given.historyOption && replay) {
    return "--last, --player, --since and --format do not go with --replay";
  }
  if (given.historyOption && !history) {
    return "--last, --player, --since and --format go with --history";
  }
  // With --replay, history is false here, so a history file and --config may be given together.
  if (history && arguments.historyFile && arguments.configPath) {
    return "--history FILE and --config do not go together: FILE is the history to read";
  }
  return std::nullopt;
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string_view>& given) {
  ParsedArguments parsed;
  Arguments& arguments = parsed.arguments;
  // Returns a copy of parsed, in which the arguments may be half filled, so a caller has to look
  // at error first.
  const auto fail = [&parsed](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  // The modes are noted apart from frontEnd so that two of them can be told from one, and --replay
  // with --history works in either order.
  bool headless = false;
  bool replay = false;
  bool history = false;
  Given optionsGiven;
  // These three fields have defaults, so a repeat needs a flag; the optional fields show it by
  // holding a value.
  bool lastGiven = false;
  bool sinceGiven = false;
  bool formatGiven = false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    std::string_view word = given[i];
    std::optional<std::string_view> joined;  // the value after "=", for the long options
    // Only the first "=" splits, so "--config=a=b" has the value "a=b". A word with a single dash
    // stays whole, which makes "-h=x" unknown.
    if (word.starts_with("--")) {
      if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
        joined = word.substr(equals + 1);
        word = word.substr(0, equals);
      }
    }
    const OptionName* option = find(word);
    if (!option) return fail("unknown argument '" + std::string(given[i]) + "'");
    const std::string name(word);
    if (joined && option->takes == Takes::nothing) return fail(name + " takes no value");
    // A joined value comes first and leaves the next word alone. A required value is taken even
    // when it begins with '-', so "--step-ms -5" reaches the range check; in "--history --last 5",
    // --last remains an option.
    if (!joined && i + 1 < given.size() &&
        (option->takes == Takes::value ||
         (option->takes == Takes::maybeValue && !given[i + 1].starts_with('-')))) {
      joined = given[++i];
    }
    if (option->takes == Takes::value && !joined) return fail(name + " needs a value");
    // Catches both "--config=" and an empty next word, and "--history=" as well. Past this line an
    // empty value means that none was given.
    if (joined && joined->empty()) return fail(name + " needs a value");
    const std::string value(joined.value_or(std::string_view()));
    // Has to be called before the case sets its flag or field, or the first use would count as a
    // repeat. Options that take no value may be repeated freely.
    const auto once = [&](bool seen) -> std::optional<std::string> {
      if (seen) return name + " is given twice";
      return std::nullopt;
    };
    std::optional<std::string> twice;
    switch (option->option) {
      case Option::help: arguments.help = true; break;
      case Option::version: arguments.version = true; break;
      case Option::headless: headless = true; break;
      case Option::replay:
        twice = once(replay);
        replay = true;
        arguments.replayFile = value;
        break;
      case Option::config:
        twice = once(arguments.configPath.has_value());
        arguments.configPath = value;
        break;
      case Option::stepMs: {
        twice = once(optionsGiven.stepMs);
        optionsGiven.stepMs = true;
        const std::optional<std::int32_t> ms = platform::parseWholeNumber(value);
        if (!ms || *ms < 0) return fail("--step-ms needs a whole number of 0 or more");
        arguments.stepMs = *ms;
        break;
      }
      case Option::grids: arguments.grids = true; break;
      case Option::record:
        twice = once(arguments.recordFile.has_value());
        arguments.recordFile = value;
        break;
      case Option::noTimestamps: arguments.timestamps = false; break;
      case Option::history:
        twice = once(history);
        history = true;
        if (platform::isPostgresUrl(value)) {
          return fail("--history takes an SQLite file; a PostgreSQL history is named by "
                      "historyurl in the settings");
        }
        // Without a value historyFile stays absent, which leaves the choice of history to the
        // settings.
        if (!value.empty()) arguments.historyFile = value;
        break;
      case Option::last: {
        twice = once(lastGiven);
        lastGiven = true;
        const std::optional<std::int32_t> last = platform::parseWholeNumber(value);
        if (!last || *last < 1) return fail("--last needs a whole number of 1 or more");
        arguments.last = *last;
        break;
      }
      case Option::player:
        twice = once(arguments.player.has_value());
        arguments.player = value;
        break;
      case Option::since: {
        twice = once(sinceGiven);
        sinceGiven = true;
        const std::optional<std::int64_t> since = parseLocalTime(value);
        if (!since) return fail("--since needs a date as YYYY-MM-DD or \"YYYY-MM-DD HH:MM\"");
        arguments.since = *since;
        break;
      }
      case Option::format: {
        twice = once(formatGiven);
        formatGiven = true;
        const std::optional<history::Format> format = history::formatNamed(value);
        if (!format) return fail("--format needs text, csv or json");
        arguments.format = *format;
        break;
      }
    }
    // Once true it stays true for the rest of the words; combinationError reads it when the front
    // end is known.
    optionsGiven.historyOption = optionsGiven.historyOption || option->option == Option::last ||
                                 option->option == Option::player ||
                                 option->option == Option::since ||
                                 option->option == Option::format;
    // Reported after the switch, so a bad value in the repeat is named first: "--last 5 --last x"
    // gets the whole number error.
    if (twice) return fail(*twice);
  }
  std::vector<std::string_view> frontEnds;
  if (headless) frontEnds.push_back("--headless");
  if (replay) frontEnds.push_back("--replay");
  if (history && !replay) frontEnds.push_back("--history");  // with --replay, where it writes
  // The message follows the order above, not the typed one: "--history --headless" is reported as
  // "--headless and --history".
  if (frontEnds.size() > 1) {
    return fail(std::string(frontEnds[0]) + " and " + std::string(frontEnds[1]) +
                " do not go together");
  }
  // At most one of these three conditions holds by now; if none does, frontEnd keeps its default,
  // the window.
  if (headless) arguments.frontEnd = FrontEnd::headless;
  if (replay) arguments.frontEnd = FrontEnd::replay;
  if (history && !replay) arguments.frontEnd = FrontEnd::history;
  arguments.history = history;
  if (auto error = combinationError(arguments, optionsGiven)) return fail(*error);
  return parsed;
}

}  // namespace app
