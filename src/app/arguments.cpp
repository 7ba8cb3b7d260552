#include "app/arguments.h"

#include <cstdint>

#include "platform/whole_number.h"

namespace app {
namespace {

enum class Option { help, version, headless, replay, config, stepMs, grids, record, noTimestamps };

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
};

// clang-format off
constexpr OptionName kOptions[] = {
    {"-h", Option::help, false},
    {"--help", Option::help, false},
    {"--version", Option::version, false},
    {"--headless", Option::headless, false},
    {"--replay", Option::replay, true},
    {"--config", Option::config, true},
    {"--step-ms", Option::stepMs, true},
    {"--grids", Option::grids, false},
    {"--record", Option::record, true},
    {"--no-timestamps", Option::noTimestamps, false},
};
// clang-format on

const OptionName* find(std::string_view name) {
  for (const OptionName& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The checks that need every argument read.
std::optional<std::string> combinationError(const Arguments& arguments, bool stepMsGiven) {
  const bool headless = arguments.frontEnd == FrontEnd::headless;
  const bool replay = arguments.frontEnd == FrontEnd::replay;
  if ((stepMsGiven || arguments.grids) && !replay) return "--step-ms and --grids go with --replay";
  if ((arguments.recordFile || !arguments.timestamps) && !headless) {
    return "--record and --no-timestamps go with --headless";
  }
  return std::nullopt;
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string_view>& given) {
  ParsedArguments parsed;
  Arguments& arguments = parsed.arguments;
  const auto fail = [&parsed](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  bool headless = false;
  bool replay = false;
  bool stepMsGiven = false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    std::string_view word = given[i];
    std::optional<std::string_view> joined;  // the value after "=", for the long options
    if (word.starts_with("--")) {
      if (const std::size_t equals = word.find('='); equals != std::string_view::npos) {
        joined = word.substr(equals + 1);
        word = word.substr(0, equals);
      }
    }
    const OptionName* option = find(word);
    if (!option) return fail("unknown argument '" + std::string(given[i]) + "'");
    const std::string name(word);
    if (joined && !option->takesValue) return fail(name + " takes no value");
    std::string value;
    if (option->takesValue) {
      if (!joined && i + 1 < given.size()) joined = given[++i];
      if (!joined || joined->empty()) return fail(name + " needs a value");
      value = std::string(*joined);
    }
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
        twice = once(stepMsGiven);
        stepMsGiven = true;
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
    }
    if (twice) return fail(*twice);
  }
  if (headless && replay) return fail("--headless and --replay do not go together");
  if (headless) arguments.frontEnd = FrontEnd::headless;
  if (replay) arguments.frontEnd = FrontEnd::replay;
  if (auto error = combinationError(arguments, stepMsGiven)) return fail(*error);
  return parsed;
}

}  // namespace app
