#pragma once
// The NetCDF inputs of a conversion as one series: each file's grid (the same for all),
// how its values become millimetres, and its time steps, the files in the order of time;
// and the reading of a step as stored, one file open at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "chunk_frame_reader.hpp"
#include "convert_options.hpp"
#include "netcdf_grid.hpp"
#include "time_steps.hpp"
#include "value_conversion.hpp"

namespace vrenk::convert {

/// One input file: its grid (whose group is valid while the file is open) and how its
/// values become millimetres (packing differs from file to file in ERA5 downloads).
struct Input {
  std::string path;
  NetcdfGrid grid;
  ValueConversion conversion;
  bool single = false;  // 32-bit reals, read as they are; anything else as 64-bit reals
};

struct InputSeries {
  std::vector<Input> inputs;              // in the order of their first steps
  std::vector<SourceStep> steps;          // every step of every input, in increasing time
  std::vector<std::string> where;         // per input: "PATH: time coordinate NAME", for messages
  std::unique_ptr<NetcdfFile> only_file;  // a single input, kept open for the reading
};

/// Opens `options.inputs`, checks that they hold one variable on one grid and that no step
/// of one is the step of another, and orders them by time. Throws ConvertError.
InputSeries open_series(const ConvertOptions& options);

/// Reads steps as stored, on the reading thread: the input of a step is opened when its
/// first step is due (a year of hourly files is never open at once), and its chunks are
/// decoded here where they can be.
class StepReader {
 public:
  explicit StepReader(InputSeries& series);

  /// Step `index` of input `file` as stored (rows x cols in the file's layout, unsigned
  /// values made so): floats or doubles as the input's `single` says. Valid until the
  /// next call.
  const void* read(std::size_t file, std::size_t index);

 private:
  void open(std::size_t file);
  void start_chunks();

  std::vector<Input>& inputs_;
  std::unique_ptr<NetcdfFile> file_;
  std::size_t current_;
  std::unique_ptr<ChunkFrameReader> chunks_;
  std::vector<float> raw_float_;
  std::vector<double> raw_double_;
};

}  // namespace vrenk::convert
