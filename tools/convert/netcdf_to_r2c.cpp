#include "netcdf_to_r2c.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "cf_time.hpp"
#include "chunk_frame_reader.hpp"
#include "convert_error.hpp"
#include "frame_plan.hpp"
#include "frame_read_ahead.hpp"
#include "progress_bar.hpp"
#include "running_total_check.hpp"
#include "time_steps.hpp"
#include "value_conversion.hpp"
#include "value_layout_choice.hpp"

namespace vrenk::convert {

namespace {

// One input file as planned: its grid (whose group is valid while the file is open) and
// how its values become millimetres (packing differs from file to file in ERA5 downloads).
struct Input {
  std::string path;
  NetcdfGrid grid;
  ValueConversion conversion;
  bool single = false;  // 32-bit reals, read as they are; anything else as 64-bit reals
};

bool is_single(const NetcdfGrid& grid) {
  nc_type type = 0;
  grid.group.check(nc_inq_vartype(grid.group.id(), grid.var, &type), "reading the type of " + grid.name);
  return type == NC_FLOAT;
}

// Two grids are one when they have the same cells, to a millionth of a cell.
bool same_grid(const NetcdfGrid& a, const NetcdfGrid& b) {
  const auto same_axis = [](const RegularAxis& p, const RegularAxis& q) {
    return p.descending == q.descending && std::fabs(p.delta - q.delta) <= 1e-6 * p.delta &&
           std::fabs(p.origin - q.origin) <= 1e-6 * p.delta;
  };
  return a.rows == b.rows && a.cols == b.cols && a.transposed == b.transposed && a.single_level == b.single_level &&
         a.projection == b.projection && a.zone == b.zone && same_axis(a.x, b.x) && same_axis(a.y, b.y);
}

std::string describe_grid(const NetcdfGrid& g) {
  char text[160];
  std::snprintf(text, sizeof text, "%zu x %zu cells of %.9g x %.9g from %.9g, %.9g", g.cols, g.rows, g.x.delta,
                g.y.delta, g.x.origin, g.y.origin);
  return text;
}

// The input file being read, on the reading thread: one at a time, opened when its first
// step is due (a year of hourly files is never open at once).
class InputReader {
 public:
  InputReader(std::vector<Input>& inputs, std::unique_ptr<NetcdfFile> open_first)
      : inputs_(inputs), file_(std::move(open_first)), current_(file_ ? 0 : SIZE_MAX) {
    if (file_) start_chunks();
    std::size_t cells = inputs.front().grid.rows * inputs.front().grid.cols;
    bool any_single = false, any_double = false;
    for (const Input& in : inputs) (in.single ? any_single : any_double) = true;
    if (any_single) raw_float_.resize(cells);
    if (any_double) raw_double_.resize(cells);
  }

  /// Reads step `index` of input `file` as stored; returns the values (float or double,
  /// as the input's `single` says).
  const void* read(std::size_t file, std::size_t index) {
    if (file != current_) open(file);
    const Input& in = inputs_[file];
    const NetcdfGrid& g = in.grid;
    void* raw = in.single ? static_cast<void*>(raw_float_.data()) : static_cast<void*>(raw_double_.data());
    if (chunks_ && chunks_->read(index, raw)) return raw;
    const std::size_t a = g.transposed ? g.cols : g.rows, b = g.transposed ? g.rows : g.cols;
    const std::size_t start3[3] = {index, 0, 0}, count3[3] = {1, a, b};
    const std::size_t start4[4] = {index, 0, 0, 0}, count4[4] = {1, 1, a, b};
    const std::size_t* start = g.single_level ? start4 : start3;
    const std::size_t* count = g.single_level ? count4 : count3;
    const int status = in.single ? nc_get_vara_float(g.group.id(), g.var, start, count, raw_float_.data())
                                 : nc_get_vara_double(g.group.id(), g.var, start, count, raw_double_.data());
    if (status != NC_NOERR)
      g.group.check(status, "reading variable " + g.name + " at time step " + std::to_string(index + 1));
    return raw;
  }

 private:
  void open(std::size_t file) {
    chunks_.reset();
    file_.reset();
    quiet_hdf5_errors_on_this_thread();
    file_ = std::make_unique<NetcdfFile>(inputs_[file].path, NetcdfFile::Mode::read);
    NetcdfGrid& g = inputs_[file].grid;
    const auto found = file_->find_variable_path(g.name);
    if (!found) throw ConvertError(inputs_[file].path + ": no variable \"" + g.name + "\"");
    g.group = found->first;
    g.var = found->second;
    current_ = file;
    start_chunks();
  }

  void start_chunks() {
    const Input& in = inputs_[current_];
    const NetcdfGrid& g = in.grid;
    // Chunks of one time step are each read once, whole: no cache to keep them in. Chunks of
    // several steps keep the library's cache, which holds them between the steps they serve.
    int storage = 0;
    std::size_t chunk[4] = {};
    g.group.check(nc_inq_var_chunking(g.group.id(), g.var, &storage, chunk), "reading the chunking of " + g.name);
    if (storage == NC_CHUNKED && chunk[0] == 1)
      g.group.check(nc_set_var_chunk_cache(g.group.id(), g.var, 0, 0, 0.0f), "setting the chunk cache of " + g.name);
    // NetCDF-4 chunks are decoded here where they can be, faster than through the library.
    int format = 0;
    g.group.check(nc_inq_format(g.group.id(), &format), "reading the format");
    if (format == NC_FORMAT_NETCDF4)
      chunks_ = ChunkFrameReader::open(in.path, g.name, g.transposed ? g.cols : g.rows, g.transposed ? g.rows : g.cols,
                                       in.single);
  }

  std::vector<Input>& inputs_;
  std::unique_ptr<NetcdfFile> file_;
  std::size_t current_;
  std::unique_ptr<ChunkFrameReader> chunks_;
  std::vector<float> raw_float_;
  std::vector<double> raw_double_;
};

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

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
  // Every input: its grid, the same for all, and its steps.
  std::vector<Input> inputs;
  std::vector<std::vector<SourceStep>> steps_of;
  std::vector<std::string> where_of;
  std::unique_ptr<NetcdfFile> first_file;
  const std::vector<std::string> paths =
      options.inputs.empty() ? std::vector<std::string>{options.input} : options.inputs;
  for (const std::string& path : paths) {
    auto nc = std::make_unique<NetcdfFile>(path, NetcdfFile::Mode::read);
    Input in;
    in.path = path;
    in.grid = find_grid(*nc, inputs.empty() ? options.variable : inputs.front().grid.name);
    if (!inputs.empty() && !same_grid(in.grid, inputs.front().grid))
      throw ConvertError(path + ": variable " + in.grid.name + ": its grid (" + describe_grid(in.grid) +
                         ") differs from that of " + inputs.front().path + " (" + describe_grid(inputs.front().grid) +
                         "): expected one grid for the whole series");
    in.conversion = value_conversion(in.grid, options.scale);
    in.single = is_single(in.grid);
    steps_of.push_back(read_time_steps(in.grid, inputs.size()));
    where_of.push_back(time_coordinate_where(in.grid));
    inputs.push_back(std::move(in));
    // One file stays open for the reading; of several, each is opened again when due.
    if (paths.size() == 1) first_file = std::move(nc);
  }

  // The series in the order of time: files by their first step, none overlapping another.
  std::vector<std::size_t> order(inputs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (steps_of[a].empty() || steps_of[b].empty()) return !steps_of[a].empty() && steps_of[b].empty();
    return steps_of[a].front().at < steps_of[b].front().at;
  });
  std::vector<SourceStep> steps;
  std::vector<std::string> where;
  std::vector<Input> sorted;
  for (const std::size_t i : order) {
    for (SourceStep s : steps_of[i]) {
      if (!steps.empty() && s.at <= steps.back().at)
        throw ConvertError(inputs[i].path + ": its step " + std::to_string(s.index + 1) + " at " +
                           format_instant(s.at) + " is not after the step at " + format_instant(steps.back().at) +
                           " of " + sorted[steps.back().file].path +
                           ": expected files whose steps do not overlap or repeat");
      s.file = sorted.size();
      steps.push_back(s);
    }
    where.push_back(where_of[i]);
    sorted.push_back(std::move(inputs[i]));
  }
  inputs = std::move(sorted);

  PlanOptions plan_options;
  plan_options.start = options.start;
  plan_options.end = options.end;
  plan_options.day_start = options.day_start;
  plan_options.accumulated = options.accumulated;
  const FramePlan plan = plan_frames(steps, where, plan_options);
  const NetcdfGrid& grid = inputs.front().grid;
  const std::string variable = inputs.front().path + ": variable " + grid.name;
  if (plan.written() == 0)
    throw ConvertError(variable + ": no time step to convert" +
                       (options.start || options.end ? " between --start and --end" : ""));
  for (const Input& in : inputs) check_rate_has_length(in.conversion, in.grid, static_cast<double>(plan.step_seconds));

  const std::size_t cells = grid.rows * grid.cols;
  // Sums of parts of an hour and differences of running totals are made in 64 bits; a
  // step that is a frame by itself goes straight to the frame's 32-bit reals.
  const bool in_64_bits = plan.kind == FramePlan::Kind::sub_hourly || options.accumulated;
  std::vector<double> total(in_64_bits ? cells : 0), previous(in_64_bits ? cells : 0), part(in_64_bits ? cells : 0);
  std::vector<unsigned char> missing_now(in_64_bits ? cells : 0), missing_before(in_64_bits ? cells : 0),
      part_missing(in_64_bits ? cells : 0);
  double previous_unit = 0;  // the packing step of the running total before, in mm

  InputReader reader(inputs, std::move(first_file));
  // The layout of the values of the frames read so far in a pass, on the reading thread:
  // the caller takes it with each frame instead of going through the values itself.
  ValueLayoutChoice running_layout;
  // Reads the steps of a frame and converts them; runs on the read-ahead thread, the only
  // one that calls the NetCDF library (and HDF5) meanwhile.
  const FrameReadAhead::Produce read_frame = [&](std::size_t f, FrameReadAhead::Frame& frame) {
    const PlannedFrame& planned = plan.frames[f];
    frame.stamp = planned.stamp;
    frame.missing = frame.outside_valid = frame.negative = frame.first_missing = 0;
    if (!in_64_bits) {
      const FramePart& p = plan.parts[planned.first_part];
      const Input& in = inputs[p.file];
      const void* raw = reader.read(p.file, p.index);
      const double factor = in.conversion.factor(p.seconds);
      const FrameCounts counts =
          in.single
              ? convert_frame(static_cast<const float*>(raw), in.grid, in.conversion, factor, frame.values.data())
              : convert_frame(static_cast<const double*>(raw), in.grid, in.conversion, factor, frame.values.data());
      frame.missing = counts.missing;
      frame.outside_valid = counts.outside_valid;
      frame.negative = counts.negative;
      frame.first_missing = counts.first_missing;
    } else {
      std::fill(total.begin(), total.end(), 0.0);
      std::fill(missing_now.begin(), missing_now.end(), 0);
      double unit = 0;
      double noise = 0;  // the relative rounding of the totals as stored, when they are reals
      for (std::size_t k = 0; k < planned.part_count; ++k) {
        const FramePart& p = plan.parts[planned.first_part + k];
        const Input& in = inputs[p.file];
        const void* raw = reader.read(p.file, p.index);
        const double factor = in.conversion.factor(p.seconds);
        frame.outside_valid += in.single ? convert_to_mm(static_cast<const float*>(raw), in.grid, in.conversion, factor,
                                                         part.data(), part_missing.data())
                                         : convert_to_mm(static_cast<const double*>(raw), in.grid, in.conversion,
                                                         factor, part.data(), part_missing.data());
        for (std::size_t i = 0; i < cells; ++i) {
          total[i] += part[i];
          missing_now[i] |= part_missing[i];
        }
        if (in.conversion.integers)
          unit = std::max(unit, std::fabs(in.conversion.packing_scale * factor));
        else
          noise = std::max(noise, in.single ? double{FLT_EPSILON} : DBL_EPSILON);
      }
      float* out = frame.values.data();
      std::size_t first = SIZE_MAX;
      // A running total stored in 32 bits holds about 7 digits: 0.003 m is 0.0030000000261
      // m, and 0.003 - 0.002 gives 0.99999993 mm. The amounts are rounded to the digits that
      // the largest total of the frame holds (to 1e-6 mm for totals below 8 mm), which gives
      // the 1 mm back and changes nothing that the totals themselves tell.
      double digits = 0;  // 10^n such that the amounts are rounded to 1 / 10^n mm; 0: none
      if (planned.difference && noise > 0) {
        double largest = 0;
        for (std::size_t i = 0; i < cells; ++i) largest = std::max(largest, std::fabs(total[i]));
        if (largest > 0) digits = std::pow(10.0, std::floor(-std::log10(largest * noise)));
        if (!(digits <= 1e15)) digits = 0;
      }
      for (std::size_t i = 0; i < cells; ++i) {
        double amount = total[i];
        bool missing = missing_now[i] != 0;
        if (planned.difference) {
          missing = missing || missing_before[i] != 0;
          amount = total[i] - previous[i];
          // Totals stored packed or in 32 bits may step back by their last place.
          const double tolerance = std::max(unit, previous_unit) + 4 * double{FLT_EPSILON} * std::fabs(previous[i]);
          if (!missing && amount < 0) {
            if (amount < -tolerance) {
              const std::size_t at = file_cell(grid, i);
              const std::size_t inner = grid.transposed ? grid.rows : grid.cols;
              char text[96];
              std::snprintf(text, sizeof text, "%.9g mm to %.9g mm", previous[i], total[i]);
              throw ConvertError(inputs[plan.parts[planned.first_part].file].path + ": variable " + grid.name +
                                 ": the running total at row " + std::to_string(at / inner + 1) + ", column " +
                                 std::to_string(at % inner + 1) + " of the file falls from " + text +
                                 " in the hour ending at " + format_instant(planned.stamp) +
                                 ": expected totals that only grow between restarts (at " +
                                 std::to_string(*options.accumulated) + ":00 UTC; --accumulated=HH sets the hour)");
            }
            amount = 0;
          }
          // Round to nearest by the float trick: adding 1.5 x 2^52 leaves no fraction.
          if (digits > 0) amount = ((amount * digits + 6755399441055744.0) - 6755399441055744.0) / digits;
        }
        out[i] = missing ? 0.0f : static_cast<float>(amount);
        if (missing && first == SIZE_MAX) first = i;
        frame.missing += missing;
        frame.negative += out[i] < 0.0f;
      }
      if (first != SIZE_MAX) frame.first_missing = file_cell(grid, first);
      if (options.accumulated) {
        total.swap(previous);
        missing_now.swap(missing_before);
        previous_unit = unit;
      }
    }
    if (planned.write) running_layout.add(frame.values.data(), frame.values.size());
    frame.layout = running_layout;
    return true;
  };

  r2c::Header header;
  const NetcdfGroup& g = grid.group;
  header.writtenby = g.text_attribute(grid.var, "r2c_writtenby").value_or("vrenk_convert");
  header.name = g.text_attribute(grid.var, "r2c_name").value_or(grid.name.substr(grid.name.rfind('/') + 1));
  header.projection = grid.projection;
  header.ellipsoid = grid.ellipsoid;
  header.zone = grid.zone;
  header.sourcefile = std::filesystem::path(inputs.front().path).filename().string();
  if (const auto v = g.number_attribute(grid.var, "r2c_unitconversion"); v.size() == 1)
    header.unitconversion = r2c::Number::fixed(static_cast<float>(v[0]), 6);
  header.attributes = {{"Class", 1}};
  set_geometry(grid, header);

  // Without --accumulated, hourly values that look like running totals are refused.
  const bool check_totals = plan.kind == FramePlan::Kind::hourly && !options.accumulated && !options.not_accumulated;
  const auto refuse_totals = [&](const RunningTotalCheck& check) {
    std::string where_it_falls = "no cell decreases";
    if (const auto h = check.restart_stamp_hour()) {
      char text[96];
      std::snprintf(text, sizeof text,
                    "no cell decreases except in the hour ending at %02d:00, where they start "
                    "again (at %02d UTC)",
                    *h, (*h + 23) % 24);
      where_it_falls = text;
    }
    throw ConvertError(variable + ": the values look like running totals (from one hour to the next " + where_it_falls +
                       "): give --accumulated to convert the amount of each hour (--accumulated=HH when the totals "
                       "start again at HH UTC; ERA5-Land's start at 00), or --not-accumulated if they are amounts "
                       "per hour");
  };

  // One pass in the layout that holds every value seen so far, vrenk's own at first. A
  // frame that needs a wider layout starts the file again in that one: a file written by
  // vrenk or by this tool is read once, and the layout only ever widens.
  ValueLayoutChoice layout;
  std::size_t missing = 0, outside_valid = 0, negative = 0;
  // Enough frames in hand that the threads rarely wait for each other, within a few MB.
  const std::size_t slots = std::clamp<std::size_t>((std::size_t{4} << 20) / (cells * sizeof(float) + 1), 2, 16);
  for (bool complete = false; !complete;) {
    const r2c::Layout pass_layout = layout.layout();
    R2cFrameWriter writer(output_path, header, pass_layout);
    running_layout = layout;  // before the reading thread starts
    std::fill(missing_before.begin(), missing_before.end(), 0);
    FrameReadAhead frames(read_frame, plan.frames.size(), cells, slots);
    tools::ProgressBar bar("NetCDF to r2c", plan.frames.size(), "frames", progress);
    std::unique_ptr<RunningTotalCheck> check;
    if (check_totals) check = std::make_unique<RunningTotalCheck>(cells);
    missing = outside_valid = negative = 0;
    complete = true;
    for (std::size_t s = 0; s < plan.frames.size() && complete; ++s) {
      const FrameReadAhead::Frame& frame = *frames.next();  // one for each planned frame
      const PlannedFrame& planned = plan.frames[s];
      bar.update(s + 1);
      if (!planned.write) continue;
      if (frame.missing > 0 && options.strict) {
        const FramePart& p = plan.parts[planned.first_part];
        const std::size_t inner = grid.transposed ? grid.rows : grid.cols;
        throw ConvertError(
            inputs[p.file].path + ": variable " + grid.name + ": time step " + std::to_string(p.index + 1) + " (" +
            format_instant(planned.stamp) + ") has " + std::to_string(frame.missing) +
            " missing values, the first at row " + std::to_string(frame.first_missing / inner + 1) + ", column " +
            std::to_string(frame.first_missing % inner + 1) + " of the file: expected none with --strict");
      }
      missing += frame.missing;
      outside_valid += frame.outside_valid;
      negative += frame.negative;
      if (check && !check->done()) {
        check->add(frame.stamp, frame.values.data());
        if (check->done() && check->looks_accumulated()) refuse_totals(*check);
      }
      layout = frame.layout;
      complete = layout.layout() == pass_layout;
      if (complete) writer.write(*stamp_of(frame.stamp), frame.values.data());
    }
    bar.finish();
    if (check && check->looks_accumulated()) refuse_totals(*check);
    if (complete) writer.close();
  }

  std::string what = std::to_string(plan.written()) + " frames of " + std::to_string(grid.cols) + " x " +
                     std::to_string(grid.rows) + " cells from " + grid.name;
  if (plan.kind == FramePlan::Kind::sub_hourly)
    what += " (each the sum of " + std::to_string(3600 / plan.step_seconds) + " steps of " +
            describe_length(plan.step_seconds) + ")";
  if (options.accumulated)
    what +=
        " (amounts of the running totals, which start again at " + std::to_string(*options.accumulated) + ":00 UTC)";
  what += ", " + format_instant(plan.first_stamp()) + " to " + format_instant(plan.last_stamp());
  if (plan.kind == FramePlan::Kind::daily && plan.day_start_hour != 0)
    what += ", days from " + std::to_string(plan.day_start_hour) + ":00 to " + std::to_string(plan.day_start_hour) +
            ":00 UTC (" + count_text(static_cast<std::size_t>(plan.day_start_hour), "hour", "hours") +
            " after vrenk's days, which begin at 00:00)";
  if (plan.missing_steps > 0)
    what += ", " +
            count_text(plan.missing_steps, plan.kind == FramePlan::Kind::daily ? "day" : "hour",
                       plan.kind == FramePlan::Kind::daily ? "days" : "hours") +
            " missing between them (not written), the first " + format_instant(plan.first_missing);
  if (plan.first_left_out)
    what += ", the step ending at " + format_instant(*plan.first_left_out) +
            " left out (its running total began before the file)";
  what += ", values with " + layout.describe() + ", " + std::to_string(missing) + " missing values written as 0";
  if (outside_valid > 0) what += " (" + std::to_string(outside_valid) + " of them outside the valid range)";
  if (negative > 0) what += ", " + count_text(negative, "value below 0 kept", "values below 0 kept");
  return what;
}

}  // namespace vrenk::convert
