// vrenk's command line: the fill method, help, version and bad usage.
#include "driver/program_options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vrenk {
namespace {

TEST(program_options, what_the_arguments_ask_for) {
  using Kind = ProgramRequest::Kind;
  struct Case {
    std::vector<std::string> args;
    Kind kind;
    std::string fill;     // the method's text, for a run
    std::string message;  // for bad usage
  };
  // A later --fill-dry replaces an earlier one. A help flag wins even after a bad method. Every
  // non-run request keeps the default method, none.
  const Case cases[] = {
      {{}, Kind::run, "none", ""},
      {{"--fill-dry=uniform"}, Kind::run, "uniform", ""},
      {{"--fill-dry", "neighbours"}, Kind::run, "neighbours:3", ""},
      {{"--fill-dry=neighbours:2.5"}, Kind::run, "neighbours:2.5", ""},
      {{"--fill-dry=uniform", "--fill-dry=none"}, Kind::run, "none", ""},  // the last counts
      {{"--help"}, Kind::help, "none", ""},
      {{"--fill-dry=bad", "-h"}, Kind::help, "none", ""},
      {{"--version"}, Kind::version, "none", ""},
      {{"--fill-dry=neighbors"},
       Kind::bad_usage,
       "none",
       "unknown --fill-dry method \"neighbors\": expected none, uniform, neighbours or neighbours:R"},
      {{"--fill-dry=neighbours:0"},
       Kind::bad_usage,
       "none",
       "--fill-dry=neighbours:0: R must be a number of cells from 1 to 50, written with digits (3, 1.5)"},
      {{"--fill-dry"}, Kind::bad_usage, "none", "--fill-dry needs a METHOD: none, uniform or neighbours[:R]"},
      {{"--fill-dry="}, Kind::bad_usage, "none", "--fill-dry needs a METHOD: none, uniform or neighbours[:R]"},
      {{"--fill"}, Kind::bad_usage, "none", "unknown option --fill"},
      {{"event/other.evt"}, Kind::bad_usage, "none", "unexpected argument event/other.evt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ProgramRequest request = parse_program_arguments(c.args);
    EXPECT_EQ(request.kind, c.kind);
    // The method is compared through text(), so the neighbours default shows its radius as
    // neighbours:3.
    EXPECT_EQ(request.fill_dry.text(), c.fill);
    EXPECT_EQ(request.message, c.message);
  }
}

TEST(program_options, answers_on_standard_output_and_error) {
  std::ostringstream out, err;
  // Version returns 0 and prints "vrenk " plus the built-in VRENK_VERSION.
  EXPECT_EQ(answer_request(parse_program_arguments({"--version"}), out, err), 0);
  EXPECT_EQ(out.str(), std::string("vrenk ") + VRENK_VERSION + "\n");

  // Clears out between requests; err is never cleared, so its check after help covers version and
  // help together.
  out.str("");
  EXPECT_EQ(answer_request(parse_program_arguments({"--help"}), out, err), 0);
  EXPECT_EQ(out.str(), program_usage());
  // The usage must name each option value, the header keyword and the weighting it documents.
  for (const char* documented : {"--fill-dry=METHOD", "none", "uniform", "neighbours[:R]", ":FillDry", "1/d^2"})
    EXPECT_NE(program_usage().find(documented), std::string::npos) << documented;
  EXPECT_EQ(err.str(), "");

  out.str("");
  // Bad usage returns 2 and prints nothing on standard output. On standard error it prints "vrenk:
  // ", the message, a newline, then the full usage.
  EXPECT_EQ(answer_request(parse_program_arguments({"--fill-dry=all"}), out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "vrenk: unknown --fill-dry method \"all\": expected none, uniform, neighbours or neighbours:R\n" +
                program_usage());
}

}  // namespace
}  // namespace vrenk
