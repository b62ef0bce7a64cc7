#pragma once
// The command line of every tool, parsed one way (CLI11) so that every tool behaves alike:
// --help prints the tool's usage to standard output and exits 0, --version prints
// "TOOL VERSION" and exits 0, and bad usage prints "TOOL: what is wrong" and the usage to
// standard error and exits 2. Option values are taken as text; the tool converts and checks
// them itself, so that each message says what was expected in the tool's own words.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace vrenk::tools {

/// Bad usage found by a tool's own checks: the message, without the tool's name.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

class CommandLine {
 public:
  /// `tool` is the program's name for messages and --version; `usage` the text of --help.
  CommandLine(std::string tool, std::string usage);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
  ~CommandLine();

  /// An option that takes a value (`--name VALUE` or `--name=VALUE`); given twice, the last
  /// counts. Given without a value, or with an empty one, it is bad usage: "NAME needs WHAT".
  CLI::Option* value(const std::string& names, std::string& target, const std::string& what = "a value");
  /// An option without a value.
  CLI::Option* flag(const std::string& names, bool& target);
  /// An option that may take a value only as `--name=VALUE`; given alone it sets
  /// `target` to `implicit`. After parsing, `given` tells whether it was given at all.
  void flag_with_value(const std::string& name, std::string& target, const std::string& implicit, bool& given);
  /// The arguments that are not options, in order.
  void positionals(std::vector<std::string>& target);

  /// Parses the arguments after the program name, then runs `check` (which throws
  /// UsageError on bad usage). Returns the exit status when the tool has nothing more to
  /// do (0 after --help or --version, 2 after bad usage, with the message printed), or
  /// nothing when it goes on.
  std::optional<int> parse(const std::vector<std::string>& args, const std::function<void()>& check = {});
  std::optional<int> parse(int argc, char** argv, const std::function<void()>& check = {});

  /// What the arguments ask for, without printing anything: go on, help, the version, or
  /// bad usage with its message (for a tool whose main prints these itself).
  struct Outcome {
    enum class Kind { go_on, help, version, bad_usage };
    Kind kind = Kind::go_on;
    std::string message;
  };
  Outcome outcome(const std::vector<std::string>& args, const std::function<void()>& check = {});

  /// Prints "TOOL: MESSAGE" and the usage to standard error; returns 2, the exit status of
  /// bad usage, for a tool that finds bad usage after parsing.
  int usage_error(const std::string& message) const;

 private:
  struct Value {
    CLI::Option* option;
    std::string name;
    std::string* target;
    std::string what;
  };
  std::string tool_;
  std::string usage_;
  CLI::App* app_;
  std::vector<Value> values_;
  std::vector<std::pair<CLI::Option*, bool*>> given_;
  bool help_ = false;
  bool version_ = false;
};

}  // namespace vrenk::tools
