// The command line that every tool parses: --help, --version and bad usage alike.
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace vrenk::tools {
namespace {

// What one parse call leaves: the status it returned (empty when the tool should go on), the text
// caught from standard output and error, and each variable the options and positionals wrote into.
struct Parsed {
  std::optional<int> status;
  std::string out, err;
  std::string value, with_value;
  bool flag = false, given = false;
  std::vector<std::string> files;
};

// A fresh CommandLine each call keeps cases apart; std::cout and std::cerr are pointed at string
// streams around parse and restored before their text is read.
Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  CommandLine command_line("tool", "usage: tool [--value V] [--flag] FILE...\n");
  command_line.value("--value", p.value, "a word");
  command_line.flag("-f,--flag", p.flag);
  command_line.flag_with_value("--hour", p.with_value, "0", p.given);
  command_line.positionals(p.files);
  std::ostringstream out, err;
  std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
  // The callback throws UsageError for --value bad; the cases expect it reported like the parser's
  // own errors, "tool: " then the message and the usage, with status 2.
  p.status = command_line.parse(args, [&] {
    if (p.value == "bad") throw UsageError("--value bad: expected a good word");
  });
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(command_line, help_version_and_bad_usage) {
  const std::string usage = "usage: tool [--value V] [--flag] FILE...\n";
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out, err;
  };
  // Help wins over an unknown option that follows it, and an empty --value is refused like a
  // missing one.
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"a", "-h", "--nonsense"}, 0, usage, ""},
      {{"--version"}, 0, std::string("tool ") + VRENK_VERSION + "\n", ""},
      {{"--nonsense", "a"}, 2, "", "tool: unknown option --nonsense\n" + usage},
      {{"--value"}, 2, "", "tool: --value needs a word\n" + usage},
      {{"--value", ""}, 2, "", "tool: --value needs a word\n" + usage},
      {{"--value=bad"}, 2, "", "tool: --value bad: expected a good word\n" + usage},
      {{"a", "b"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.out, c.out);
    // Error text is compared when a case gives one, or when parsing should go on, where it must
    // stay empty.
    if (!c.err.empty() || !c.status) {
      EXPECT_EQ(p.err, c.err);
    }
    if (c.status == 2) {
      EXPECT_EQ(p.err.substr(0, 6), "tool: ");
    }
  }
}

TEST(command_line, values_flags_and_files) {
  // Options and files may mix; after "--" even "-c" is a file, and --hour never given leaves given
  // false.
  Parsed p = parse({"a", "--value", "v1", "-f", "b", "--value=v2", "--", "-c"});
  EXPECT_FALSE(p.status);
  EXPECT_EQ(p.value, "v2");  // the last one counts
  EXPECT_TRUE(p.flag);
  EXPECT_FALSE(p.given);
  EXPECT_EQ(p.files, (std::vector<std::string>{"a", "b", "-c"}));

  p = parse({"--hour", "in"});  // no value but with '=': the next argument is a file
  EXPECT_TRUE(p.given);
  EXPECT_EQ(p.with_value, "0");
  EXPECT_EQ(p.files, std::vector<std::string>{"in"});
  p = parse({"--hour=06", "in"});
  EXPECT_EQ(p.with_value, "06");
  p = parse({"--value", "-3"});  // a negative number is a value, not an option
  EXPECT_FALSE(p.status);
  EXPECT_EQ(p.value, "-3");
}

}  // namespace
}  // namespace vrenk::tools
