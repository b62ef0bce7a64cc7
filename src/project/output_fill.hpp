#pragma once
// The fill of dry cell-days that an output of vrenk names in its header. vrenk run with
// `--fill-dry=METHOD` writes a ":FillDry  METHOD" line into its output's header; r2c
// readers that do not know the keyword keep it among the header's other keywords. The
// checker holds a filled output's dry cell-days to their daily values, the report counts
// them as filled instead of lost: both read the line here.
#include <string>
#include <string_view>

#include "r2c/r2c.hpp"

namespace vrenk::project {

/// What an output's header says of the fill.
struct OutputFill {
  enum class kind {
    none,      // no ":FillDry" line, or one naming the method "none"
    named,     // a method: "uniform", "neighbours" or "neighbours:R"
    unknown,   // a value that names no method (`method` holds it)
    repeated,  // more than one ":FillDry" line
  };
  kind code = kind::none;
  std::string keyword;  // the keyword as written (":FillDry", ":filldry", ...)
  std::string method;   // its value, as written

  bool filled() const { return code == kind::named; }
};

/// Reads the ":FillDry" line of `header` (keywords are matched in any case, as the header's
/// own are). A method is "none", "uniform", "neighbours" or "neighbours:R" with R in digits
/// and at most one decimal point. The first fault in the order of the lines wins: a second
/// ":FillDry" line is `repeated` whatever its value.
OutputFill output_fill(const r2c::Header& header);

/// Whether `text` is a method that a ":FillDry" line can name.
bool is_fill_method(std::string_view text);

}  // namespace vrenk::project
