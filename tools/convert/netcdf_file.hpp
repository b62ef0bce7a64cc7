#pragma once
// A NetCDF file open for reading or writing through netCDF-C, closed on destruction;
// every failing call becomes a ConvertError naming the file and what was being done.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vrenk::convert {

class NetcdfFile {
 public:
  enum class Mode { read, create };
  NetcdfFile(const std::string& path, Mode mode);
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;
  ~NetcdfFile();

  int id() const { return id_; }
  const std::string& path() const { return path_; }

  /// Throws ConvertError "PATH: WHAT: netCDF's reason" when `status` is an error.
  void check(int status, const std::string& what) const;
  /// Closes the file, reporting a failure to write it out.
  void close();

  // Attributes of a variable (or NC_GLOBAL); empty when absent.
  std::optional<std::string> text_attribute(int var, const std::string& name) const;
  std::vector<double> number_attribute(int var, const std::string& name) const;
  void put_text(int var, const std::string& name, const std::string& value);
  void put_double(int var, const std::string& name, double value);
  void put_float(int var, const std::string& name, float value);
  void put_int(int var, const std::string& name, int value);

  std::string variable_name(int var) const;
  std::string dimension_name(int dim) const;
  std::size_t dimension_length(int dim) const;
  /// The variable's dimension ids.
  std::vector<int> dimensions(int var) const;
  /// A variable by name, or -1.
  int find_variable(const std::string& name) const;
  /// The whole of a one-dimensional variable as doubles.
  std::vector<double> read_axis(int var) const;

 private:
  std::string path_;
  int id_ = -1;
};

}  // namespace vrenk::convert
