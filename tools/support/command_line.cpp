/*
 * Wraps a CLI11 app so that each tool registers its options and then calls parse, which asks
 * outcome for a verdict and turns it into printed text and an exit status. The options registered
 * through value and flag_with_value are kept in values_ and given_. After CLI11 parses, outcome
 * uses them to set each `given` flag and to reject empty values, before the tool's own check runs.
 * All options must be registered before parse or outcome is called.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <iostream>

#include "tool_version.hpp"

namespace vrenk::tools {

CommandLine::CommandLine(std::string tool, std::string usage)
    : tool_(std::move(tool)), usage_(std::move(usage)), app_(new CLI::App(usage_, tool_)) {
  // Help and version are the tool's own text, not CLI11's; an unknown option is reported
  // in the tool's words, so CLI11 collects it instead of stopping at it.
  app_->set_help_flag();
  app_->allow_extras(true);
  app_->add_flag("-h,--help", help_);
  app_->add_flag("--version", version_);
}

// CommandLine owns app_ through a raw pointer, which is why copying is deleted.
CommandLine::~CommandLine() { delete app_; }

CLI::Option* CommandLine::value(const std::string& names, std::string& target, const std::string& what) {
  // Zero or one value, so that a missing value is found here and said in the tool's words.
  CLI::Option* option =
      app_->add_option(names, target)->expected(0, 1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The name is taken from CLI11 now so that outcome can name the option in its "needs" message.
  values_.push_back({option, option->get_name(), &target, what});
  return option;
}

CLI::Option* CommandLine::flag(const std::string& names, bool& target) { return app_->add_flag(names, target); }

void CommandLine::flag_with_value(const std::string& name, std::string& target, const std::string& implicit,
                                  bool& given) {
  // CLI11 reads "{...}" after a flag name as the value a bare flag gets: for example
  // "--fill-dry{uniform}" sets target to "uniform" when given alone.
  CLI::Option* option = app_->add_flag(name + "{" + implicit + "}", target);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  given_.emplace_back(option, &given);
}

void CommandLine::positionals(std::vector<std::string>& target) { app_->add_option("arguments", target); }

std::optional<int> CommandLine::parse(int argc, char** argv, const std::function<void()>& check) {
  // argv[0], the program name, is left out.
  return parse(std::vector<std::string>(argv + 1, argv + argc), check);
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, const std::function<void()>& check) {
  const Outcome result = outcome(args, check);
  switch (result.kind) {
    case Outcome::Kind::help:
      // usage_ is printed as given, with no newline added.
      std::cout << usage_;
      return 0;
    case Outcome::Kind::version:
      std::cout << tool_ << ' ' << version << '\n';
      return 0;
    case Outcome::Kind::bad_usage:
      return usage_error(result.message);
    case Outcome::Kind::go_on:
      break;
  }
  return std::nullopt;
}

CommandLine::Outcome CommandLine::outcome(const std::vector<std::string>& args, const std::function<void()>& check) {
  using Kind = Outcome::Kind;
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app_->parse(reversed);
  } catch (const CLI::ParseError& e) {
    return {Kind::bad_usage, e.what()};
  }
  // A CLI11 parse error is reported even alongside --help, and --help wins over --version and over
  // stray arguments.
  if (help_) return {Kind::help, {}};
  if (version_) return {Kind::version, {}};
  for (const std::string& extra : app_->remaining()) {
    if (extra == "--") continue;
    // A lone "-" is too short to be an option, so "-" and "foo" are unexpected arguments while
    // "-x" is an unknown option. Only the first stray argument is reported.
    return {Kind::bad_usage,
            (extra.size() > 1 && extra[0] == '-' ? "unknown option " : "unexpected argument ") + extra};
  }
  // The flags are set before check runs, so check can read them.
  for (const auto& [option, given] : given_) *given = option->count() > 0;
  try {
    for (const Value& v : values_)
      if (v.option->count() > 0 && v.target->empty()) throw UsageError(v.name + " needs " + v.what);
    // Only UsageError from check becomes bad usage; any other exception passes on to the caller.
    if (check) check();
  } catch (const UsageError& e) {
    return {Kind::bad_usage, e.what()};
  }
  return {Kind::go_on, {}};
}

int CommandLine::usage_error(const std::string& message) const {
  std::cerr << tool_ << ": " << message << '\n' << usage_;
  return 2;
}

}  // namespace vrenk::tools
