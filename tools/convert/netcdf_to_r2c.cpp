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
R2cHeaderFields header_of(const Input& first, const ConvertOptions& options) {
  const NetcdfGrid& grid = first.grid;
  const NetcdfGroup& g = grid.group;
  R2cHeaderFields header;
  header.writtenby = g.text_attribute(grid.var, "r2c_writtenby").value_or("vrenk_convert");
  header.name = g.text_attribute(grid.var, "r2c_name").value_or(grid.name.substr(grid.name.rfind('/') + 1));
  header.projection = grid.projection;
  header.ellipsoid = grid.ellipsoid;
  header.zone = grid.zone;
  header.sourcefile = std::filesystem::path(first.path).filename().string();
  if (const auto v = g.number_attribute(grid.var, "r2c_unitconversion"); v.size() == 1)
    header.unitconversion = static_cast<float>(v[0]);
  set_geometry(grid, header);
  header.creation_time = options.creation_time;
  return header;
}

// What the user and the file say the numbers of an hourly series are; nothing when only
// the values can tell, with what the file says in `found`.
std::optional<ValueMeaning> stated_meaning(const ConvertOptions& options, const FramePlan& plan,
                                           const std::optional<std::vector<int>>& bound_restarts,
                                           const InputSeries& series, std::string& found) {
  if (plan.kind != FramePlan::Kind::hourly || options.not_accumulated) return ValueMeaning{};
  if (!options.accumulated.empty()) return ValueMeaning{true, options.accumulated, {}, false};
  if (bound_restarts) return ValueMeaning{true, *bound_restarts, "as the time bounds say", false};
  const Input& first = series.inputs.front();
  return meaning_from_file(first.grid, first.conversion, series.steps, found);
}

FramePlan plan_of(const InputSeries& series, PlanOptions options, const std::optional<ValueMeaning>& meaning,
                  const std::string& variable, bool limited) {
  if (meaning && meaning->running_totals) options.restart_hours = meaning->restart_hours;
  FramePlan plan = plan_frames(series.steps, series.where, options);
  if (plan.written() == 0)
    throw ConvertError(variable + ": no time step to convert" + (limited ? " between --start and --end" : ""));
  return plan;
}

}  // namespace

void set_geometry(const NetcdfGrid& grid, R2cHeaderFields& header) {
  header.xorigin = grid.x.origin;
  header.yorigin = grid.y.origin;
  header.xdelta = grid.x.delta;
  header.ydelta = grid.y.delta;
  header.xcount = static_cast<std::int32_t>(grid.cols);
  header.ycount = static_cast<std::int32_t>(grid.rows);
}

std::string netcdf_to_r2c(const ConvertOptions& options, const std::string& output_path, bool progress) {
  InputSeries series = open_series(options);
  const Input& first = series.inputs.front();
  const NetcdfGrid& grid = first.grid;
  const std::string variable = first.path + ": variable " + grid.name;
  const bool limited = options.start || options.end;

  // The steps and their frames: running totals that the bounds describe become hours, and
  // a single step without bounds has the length that the user or the file says.
  const std::optional<std::vector<int>> bound_restarts = restarts_from_bounds(series.steps);
  PlanOptions plan_options;
  plan_options.start = options.start;
  plan_options.end = options.end;
  plan_options.day_start = options.day_start;
  plan_options.stated_seconds = options.hourly ? hour : options.daily ? day : 0;
  ConversionFacts facts;
  if (series.steps.size() == 1 && !series.steps.front().bounded)
    plan_options.single_step_seconds =
        single_step_seconds(options, grid, first.conversion, series.steps.front(), facts.single_step_how);
  FramePlan plan = plan_of(series, plan_options, std::nullopt, variable, limited);

  // What the numbers are, as far as the user and the file say; else the values decide as
  // the frames are written, and a running total found there starts the file again.
  std::string file_found;
  std::optional<ValueMeaning> meaning = stated_meaning(options, plan, bound_restarts, series, file_found);
  if (meaning && meaning->running_totals) plan = plan_of(series, plan_options, meaning, variable, limited);

  const R2cHeaderFields header = header_of(first, options);
  const std::size_t cells = grid.rows * grid.cols;
  // Enough frames in hand that the threads rarely wait for each other, within a few MB.
  const std::size_t slots = std::clamp<std::size_t>((std::size_t{4} << 20) / (cells * sizeof(float) + 1), 2, 16);
  StepReader reader(series);
  // One pass in the layout that holds every value seen so far, vrenk's own at first. A
  // frame that needs a wider layout starts the file again in that one: a file written by
  // vrenk or by this tool is read once, and the layout only ever widens.
  ValueLayoutChoice layout;
  for (bool complete = false; !complete;) {
    const std::int32_t format_no = layout.format_no();
    R2cFrameWriter writer(output_path, header);
    FrameMaker maker(plan, series.inputs, reader, meaning ? meaning->restart_hours : std::vector<int>{}, layout);
    // Frames are read and converted on the read-ahead thread, the only one that calls the
    // NetCDF library (and HDF5) meanwhile.
    FrameReadAhead frames(
        [&maker](std::size_t f, FrameReadAhead::Frame& frame) {
          maker.make(f, frame);
          return true;
        },
        plan.frames.size(), cells, slots);
    tools::ProgressBar bar("NetCDF to r2c", plan.frames.size(), "frames", progress);
    std::optional<TotalsEvidence> evidence;
    if (!meaning) evidence.emplace(cells);
    DayCoverage days;
    facts.missing = facts.outside_valid = facts.negative = facts.rounded_falls = 0;
    complete = true;
    bool found_totals = false;
    for (std::size_t s = 0; s < plan.frames.size() && complete; ++s) {
      const FrameReadAhead::Frame& frame = *frames.next();  // one for each planned frame
      const PlannedFrame& planned = plan.frames[s];
      bar.update(s + 1);
      if (!planned.write) continue;
      if (frame.missing > 0 && options.strict) {
        const FramePart& p = plan.parts[planned.first_part];
        const std::size_t inner = grid.transposed ? grid.rows : grid.cols;
        throw ConvertError(
            series.inputs[p.file].path + ": variable " + grid.name + ": time step " + std::to_string(p.index + 1) +
            " (" + format_instant(planned.stamp) + ") has " + std::to_string(frame.missing) +
            " missing values, the first at row " + std::to_string(frame.first_missing / inner + 1) + ", column " +
            std::to_string(frame.first_missing % inner + 1) + " of the file: expected none with --strict");
      }
      facts.missing += frame.missing;
      facts.outside_valid += frame.outside_valid;
      facts.negative += frame.negative;
      facts.rounded_falls += frame.rounded_falls;
      if (evidence) {
        evidence->add(frame.stamp, frame.values.data(), frame.unit);
        if (evidence->verdict() == TotalsEvidence::Verdict::amounts) {
          meaning = ValueMeaning{false, {}, evidence->why(), true};
          evidence.reset();
        } else if (evidence->verdict() == TotalsEvidence::Verdict::running_totals) {
          meaning = ValueMeaning{true, evidence->restart_hours(), evidence->why(), true};
          found_totals = true;
          complete = false;
          break;
        }
      }
      layout = frame.layout;
      complete = layout.format_no() == format_no;
      if (!complete) break;
      writer.write(*stamp_of(frame.stamp), frame.values.data(), format_no);
      if (plan.kind != FramePlan::Kind::daily) days.add(frame.stamp);
    }
    bar.finish();
    if (found_totals) {
      // The frames written so far were the totals themselves: again, as their amounts.
      plan = plan_of(series, plan_options, meaning, variable, limited);
      layout = ValueLayoutChoice{};
      continue;
    }
    if (!complete) continue;
    if (evidence) {
      if (!evidence->all_zero()) throw ConvertError(undecided_message(variable, file_found, *evidence));
      meaning = ValueMeaning{};  // every value 0: amounts and running totals read the same
    }
    writer.close();
    facts.incomplete_days = days.describe();
  }

  facts.variable = grid.name;
  facts.cols = grid.cols;
  facts.rows = grid.rows;
  facts.meaning = meaning.value_or(ValueMeaning{});
  facts.layout = layout.describe();
  return conversion_summary(plan, facts);
}

}  // namespace vrenk::convert
