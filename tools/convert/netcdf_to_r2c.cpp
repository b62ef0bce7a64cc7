#include "netcdf_to_r2c.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "cf_time.hpp"
#include "conversion_summary.hpp"
#include "convert_error.hpp"
#include "frame_maker.hpp"
#include "frame_plan.hpp"
#include "frame_read_ahead.hpp"
#include "input_series.hpp"
#include "progress_bar.hpp"
#include "value_layout_choice.hpp"
#include "value_meaning.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int64_t hour = 3600, day = 86400;

// The header of the r2c file: the grid, and what an r2c file converted to NetCDF before
// kept of its own header.
r2c::Header header_of(const Input& first) {
  const NetcdfGrid& grid = first.grid;
  const NetcdfGroup& g = grid.group;
  r2c::Header header;
  header.writtenby = g.text_attribute(grid.var, "r2c_writtenby").value_or("vrenk_convert");
  header.name = g.text_attribute(grid.var, "r2c_name").value_or(grid.name.substr(grid.name.rfind('/') + 1));
  header.projection = grid.projection;
  header.ellipsoid = grid.ellipsoid;
  header.zone = grid.zone;
  header.sourcefile = std::filesystem::path(first.path).filename().string();
  if (const auto v = g.number_attribute(grid.var, "r2c_unitconversion"); v.size() == 1)
    header.unitconversion = r2c::Number::fixed(static_cast<float>(v[0]), 6);
  header.attributes = {{"Class", 1}};
  set_geometry(grid, header);
  return header;
}

// What the user and the file say the numbers of an hourly series are; nothing when only
// the values can tell, with what the file says in `found`. Daily steps and the parts of an
// hour are amounts: fooled by daily running totals (a month's accumulation sampled every
// day), which no product of the README's table is.
std::optional<ValueMeaning> stated_meaning(const ConvertOptions& options, const FramePlan& plan,
                                           const std::optional<std::vector<int>>& bound_restarts,
                                           const InputSeries& series, std::string& found) {
  if (plan.kind != FramePlan::Kind::hourly || options.not_accumulated) return ValueMeaning{};
  if (!options.accumulated.empty()) return ValueMeaning{true, options.accumulated, {}, false};
  if (bound_restarts) return ValueMeaning{true, *bound_restarts, "as the time bounds say", false};
  const Input& first = series.inputs.front();
  return meaning_from_file(first.grid, first.conversion, series.steps, found);
}

// One conversion: the series, its plan and what its numbers are, and the passes that write
// the r2c file.
class Conversion {
 public:
  Conversion(const ConvertOptions& options, const std::string& output_path, bool progress)
      : options_(options),
        output_path_(output_path),
        progress_(progress),
        series_(open_series(options)),
        grid_(series_.inputs.front().grid),
        variable_(series_.inputs.front().path + ": variable " + grid_.name) {}

  std::string run() {
    plan_steps();
    const r2c::Header header = header_of(series_.inputs.front());
    StepReader reader(series_);
    for (;;) {
      const PassEnd end = write_pass(header, reader);
      if (end == PassEnd::complete) break;
      if (end == PassEnd::running_totals) {
        // The frames written so far were the totals themselves: again, as their amounts.
        plan_ = plan_of(meaning_);
        layout_ = ValueLayoutChoice{};
      }
    }
    facts_.variable = grid_.name;
    facts_.cols = grid_.cols;
    facts_.rows = grid_.rows;
    facts_.meaning = meaning_.value_or(ValueMeaning{});
    facts_.layout = layout_.describe();
    return conversion_summary(plan_, facts_);
  }

 private:
  enum class PassEnd { complete, wider_layout, running_totals };

  // The steps and their frames: running totals that the bounds describe become hours, and
  // a single step without bounds has the length that the user or the file says. Then what
  // the numbers are, as far as the user and the file say.
  void plan_steps() {
    const Input& first = series_.inputs.front();
    const std::optional<std::vector<int>> bound_restarts = restarts_from_bounds(series_.steps);
    plan_options_.start = options_.start;
    plan_options_.end = options_.end;
    plan_options_.day_start = options_.day_start;
    plan_options_.stated_seconds = options_.hourly ? hour : options_.daily ? day : 0;
    if (series_.steps.size() == 1 && !series_.steps.front().bounded)
      plan_options_.single_step_seconds =
          single_step_seconds(options_, grid_, first.conversion, series_.steps.front(), facts_.single_step_how);
    plan_ = plan_of(std::nullopt);
    meaning_ = stated_meaning(options_, plan_, bound_restarts, series_, file_found_);
    if (meaning_ && meaning_->running_totals) plan_ = plan_of(meaning_);
  }

  FramePlan plan_of(const std::optional<ValueMeaning>& meaning) const {
    PlanOptions options = plan_options_;
    if (meaning && meaning->running_totals) options.restart_hours = meaning->restart_hours;
    FramePlan plan = plan_frames(series_.steps, series_.where, options);
    if (plan.written() == 0)
      throw ConvertError(variable_ + ": no time step to convert" +
                         (options_.start || options_.end ? " between --start and --end" : ""));
    return plan;
  }

  // One pass over the plan in the layout that holds every value seen so far, vrenk's own
  // at first. A frame that needs a wider layout ends the pass, to start the file again in
  // that one: a file written by vrenk or by this tool is read once, and the layout only
  // ever widens. Where only the values can tell what they are, they are written as
  // amounts meanwhile; values that show running totals end the pass too.
  PassEnd write_pass(const r2c::Header& header, StepReader& reader) {
    const r2c::Layout pass_layout = layout_.layout();
    const std::size_t cells = grid_.rows * grid_.cols;
    // Enough frames in hand that the threads rarely wait for each other, within a few MB.
    const std::size_t slots = std::clamp<std::size_t>((std::size_t{4} << 20) / (cells * sizeof(float) + 1), 2, 16);
    R2cFrameWriter writer(output_path_, header, pass_layout, options_.creation_time);
    FrameMaker maker(plan_, series_.inputs, reader, meaning_ ? meaning_->restart_hours : std::vector<int>{}, layout_);
    // Frames are read and converted on the read-ahead thread, the only one that calls the
    // NetCDF library (and HDF5) meanwhile.
    FrameReadAhead frames(
        [&maker](std::size_t f, FrameReadAhead::Frame& frame) {
          maker.make(f, frame);
          return true;
        },
        plan_.frames.size(), cells, slots);
    tools::ProgressBar bar("NetCDF to r2c", plan_.frames.size(), "frames", progress_);
    std::optional<TotalsEvidence> evidence;
    if (!meaning_) evidence.emplace(cells);
    DayCoverage days;
    facts_.missing = facts_.outside_valid = facts_.negative = facts_.rounded_falls = 0;
    for (std::size_t s = 0; s < plan_.frames.size(); ++s) {
      const FrameReadAhead::Frame& frame = *frames.next();  // one for each planned frame
      const PlannedFrame& planned = plan_.frames[s];
      bar.update(s + 1);
      if (!planned.write) continue;
      if (frame.missing > 0 && options_.strict) refuse_missing(planned, frame);
      facts_.missing += frame.missing;
      facts_.outside_valid += frame.outside_valid;
      facts_.negative += frame.negative;
      facts_.rounded_falls += frame.rounded_falls;
      if (evidence) {
        evidence->add(frame.stamp, frame.values.data(), frame.unit);
        if (evidence->verdict() == TotalsEvidence::Verdict::running_totals) {
          meaning_ = ValueMeaning{true, evidence->restart_hours(), evidence->why(), true};
          return PassEnd::running_totals;
        }
        if (evidence->verdict() == TotalsEvidence::Verdict::amounts) {
          meaning_ = ValueMeaning{false, {}, evidence->why(), true};
          evidence.reset();
        }
      }
      layout_ = frame.layout;
      if (layout_.layout() != pass_layout) return PassEnd::wider_layout;
      writer.write(*stamp_of(frame.stamp), frame.values.data());
      if (plan_.kind != FramePlan::Kind::daily) days.add(frame.stamp);
    }
    bar.finish();
    if (evidence) {
      // Every value 0: amounts and running totals read the same.
      if (!evidence->all_zero()) throw ConvertError(undecided_message(variable_, file_found_, *evidence));
      meaning_ = ValueMeaning{};
    }
    writer.close();
    facts_.incomplete_days = days.describe();
    return PassEnd::complete;
  }

  [[noreturn]] void refuse_missing(const PlannedFrame& planned, const FrameReadAhead::Frame& frame) const {
    const FramePart& p = plan_.parts[planned.first_part];
    const std::size_t inner = grid_.transposed ? grid_.rows : grid_.cols;
    throw ConvertError(series_.inputs[p.file].path + ": variable " + grid_.name + ": time step " +
                       std::to_string(p.index + 1) + " (" + format_instant(planned.stamp) + ") has " +
                       std::to_string(frame.missing) + " missing values, the first at row " +
                       std::to_string(frame.first_missing / inner + 1) + ", column " +
                       std::to_string(frame.first_missing % inner + 1) + " of the file: expected none with --strict");
  }

  const ConvertOptions& options_;
  const std::string& output_path_;
  const bool progress_;
  InputSeries series_;
  const NetcdfGrid& grid_;
  const std::string variable_;
  PlanOptions plan_options_;
  FramePlan plan_;
  std::optional<ValueMeaning> meaning_;  // none while only the values can tell
  std::string file_found_;               // what the file says, when it does not tell
  ValueLayoutChoice layout_;
  ConversionFacts facts_;
};

}  // namespace

void set_geometry(const NetcdfGrid& grid, r2c::Header& header) {
  // The grid as the product's coordinates give it, with the digits that give back their
  // doubles: 6 decimals would put the far cells of a fine grid off by parts of a cell.
  header.xorigin = r2c::Number(grid.x.origin);
  header.yorigin = r2c::Number(grid.y.origin);
  header.xdelta = r2c::Number(grid.x.delta);
  header.ydelta = r2c::Number(grid.y.delta);
  header.xcount = static_cast<std::int32_t>(grid.cols);
  header.ycount = static_cast<std::int32_t>(grid.rows);
}

std::string netcdf_to_r2c(const ConvertOptions& options, const std::string& output_path, bool progress) {
  return Conversion(options, output_path, progress).run();
}

}  // namespace vrenk::convert
