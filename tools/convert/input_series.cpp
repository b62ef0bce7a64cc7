/*
 * Turns the NetCDF inputs of a conversion into one time-ordered series and reads its steps one
 * file at a time. open_series opens each path and finds the variable: by the option for the first
 * file, by the first file's resolved name for the rest. It checks each grid against the first,
 * collects the time steps, then orders the files by their first step and rejects any overlap.
 * StepReader holds the series' inputs by reference and takes over the one kept-open file when
 * there is a single input. It opens another input only when a read asks for it, and decodes chunks
 * itself for NetCDF-4 files, otherwise going through the library.
 */
#include "input_series.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "cf_time.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

bool is_single(const NetcdfGrid& grid) {
  nc_type type = 0;
  grid.group.check(nc_inq_vartype(grid.group.id(), grid.var, &type), "reading the type of " + grid.name);
  // Only NC_FLOAT counts as single; every other stored type, integers included, goes through the
  // double buffer.
  return type == NC_FLOAT;
}

// Two grids are one when they have the same cells, to a millionth of a cell.
bool same_grid(const NetcdfGrid& a, const NetcdfGrid& b) {
  // Both tolerances scale with p's cell size: with delta 0.25, origins may differ by at most
  // 0.00000025.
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

}  // namespace

InputSeries open_series(const ConvertOptions& options) {
  std::vector<Input> inputs;
  std::vector<std::vector<SourceStep>> steps_of;
  std::vector<std::string> where_of;
  InputSeries series;
  const std::vector<std::string> paths =
      options.inputs.empty() ? std::vector<std::string>{options.input} : options.inputs;
  for (const std::string& path : paths) {
    auto nc = std::make_unique<NetcdfFile>(path, NetcdfFile::Mode::read);
    Input in;
    in.path = path;
    // Later files look up the first file's resolved name, so a variable picked automatically in
    // the first file is the one required in all the others.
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
    // With several paths, nc is destroyed at the end of this iteration, so the group ids stored in
    // in.grid refer to a closed file; StepReader::open looks them up again.
    if (paths.size() == 1) series.only_file = std::move(nc);
  }

  // The series in the order of time: files by their first step, none overlapping another.
  std::vector<std::size_t> order(inputs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Files without steps sort after those with steps, and stable_sort keeps path order among
    // ties. Example: first steps at 5, none and 3 give the order 2, 0, 1.
    if (steps_of[a].empty() || steps_of[b].empty()) return !steps_of[a].empty() && steps_of[b].empty();
    return steps_of[a].front().at < steps_of[b].front().at;
  });
  for (const std::size_t i : order) {
    for (SourceStep s : steps_of[i]) {
      // The check is against the last step taken so far, so it catches steps within one file that
      // do not increase as well as files whose ranges overlap.
      if (!series.steps.empty() && s.at <= series.steps.back().at)
        throw ConvertError(
            inputs[i].path + ": its step " + std::to_string(s.index + 1) + " at " + format_instant(s.at) +
            " is not after the step at " + format_instant(series.steps.back().at) + " of " +
            series.inputs[series.steps.back().file].path + ": expected files whose steps do not overlap or repeat");
      // The step's file becomes its position in the sorted series.inputs. where and inputs are
      // pushed together below, so all three share that index.
      s.file = series.inputs.size();
      series.steps.push_back(s);
    }
    series.where.push_back(where_of[i]);
    series.inputs.push_back(std::move(inputs[i]));
  }
  return series;
}

StepReader::StepReader(InputSeries& series)
    : inputs_(series.inputs), file_(std::move(series.only_file)), current_(file_ ? 0 : SIZE_MAX) {
  if (file_) start_chunks();
  const std::size_t cells = inputs_.front().grid.rows * inputs_.front().grid.cols;
  bool any_single = false, any_double = false;
  // Buffers are sized to one step of the first grid, which same_grid has made equal for every
  // input. Only the buffer kinds that some input needs are allocated.
  for (const Input& in : inputs_) (in.single ? any_single : any_double) = true;
  if (any_single) raw_float_.resize(cells);
  if (any_double) raw_double_.resize(cells);
}

const void* StepReader::read(std::size_t file, std::size_t index) {
  if (file != current_) open(file);
  const Input& in = inputs_[file];
  const NetcdfGrid& g = in.grid;
  void* raw = in.single ? static_cast<void*>(raw_float_.data()) : static_cast<void*>(raw_double_.data());
  // If the chunk reader declines the step, the read falls back to the library.
  if (chunks_ && chunks_->read(index, raw)) return raw;
  // A transposed grid is stored with x before y, so the file's second dimension has cols cells and
  // its third has rows.
  const std::size_t a = g.transposed ? g.cols : g.rows, b = g.transposed ? g.rows : g.cols;
  const std::size_t start3[3] = {index, 0, 0}, count3[3] = {1, a, b};
  const std::size_t start4[4] = {index, 0, 0, 0}, count4[4] = {1, 1, a, b};
  // For a single-level field the extra second dimension is the level, read at index 0 with a count
  // of 1.
  const std::size_t* start = g.single_level ? start4 : start3;
  const std::size_t* count = g.single_level ? count4 : count3;
  const int status = in.single ? nc_get_vara_float(g.group.id(), g.var, start, count, raw_float_.data())
                               : nc_get_vara_double(g.group.id(), g.var, start, count, raw_double_.data());
  // check is called only on failure, so the message is built only then.
  if (status != NC_NOERR)
    g.group.check(status, "reading variable " + g.name + " at time step " + std::to_string(index + 1));
  // The library reads integers as signed; _Unsigned says they are not (the chunks decoded
  // here are reals only).
  if (in.conversion.unsigned_bits > 0) make_unsigned(in.conversion, raw_double_.data(), raw_double_.size());
  return raw;
}

void StepReader::open(std::size_t file) {
  // The chunk reader is dropped before the file it reads, and both go before the next file is
  // opened, so at most one input is open.
  chunks_.reset();
  file_.reset();
  quiet_hdf5_errors_on_this_thread();
  file_ = std::make_unique<NetcdfFile>(inputs_[file].path, NetcdfFile::Mode::read);
  NetcdfGrid& g = inputs_[file].grid;
  const auto found = file_->find_variable_path(g.name);
  if (!found) throw ConvertError(inputs_[file].path + ": no variable \"" + g.name + "\"");
  // The name is looked up in the newly opened file, and the shared Input's grid is updated so
  // later reads use ids valid for this file.
  g.group = found->first;
  g.var = found->second;
  current_ = file;
  start_chunks();
}

void StepReader::start_chunks() {
  const Input& in = inputs_[current_];
  const NetcdfGrid& g = in.grid;
  // Chunks of one time step are each read once, whole: no cache to keep them in. Chunks of
  // several steps keep the library's cache, which holds them between the steps they serve.
  int storage = 0;
  std::size_t chunk[4] = {};
  g.group.check(nc_inq_var_chunking(g.group.id(), g.var, &storage, chunk), "reading the chunking of " + g.name);
  // chunk[0] == 1 means each chunk holds one time step; a zero-sized cache then stops the library
  // keeping chunks that are never read again.
  if (storage == NC_CHUNKED && chunk[0] == 1)
    g.group.check(nc_set_var_chunk_cache(g.group.id(), g.var, 0, 0, 0.0f), "setting the chunk cache of " + g.name);
  // NetCDF-4 chunks are decoded here where they can be, faster than through the library.
  int format = 0;
  g.group.check(nc_inq_format(g.group.id(), &format), "reading the format");
  // Only NC_FORMAT_NETCDF4 files get a chunk reader; for other formats chunks_ stays empty and
  // read goes through the library.
  if (format == NC_FORMAT_NETCDF4)
    chunks_ = ChunkFrameReader::open(in.path, g.name, g.transposed ? g.cols : g.rows, g.transposed ? g.rows : g.cols,
                                     in.single);
}

}  // namespace vrenk::convert
