#pragma once
// A NetCDF file open for reading or writing through netCDF-C, closed on destruction;
// every failing call becomes a ConvertError naming the file and what was being done.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrenk::convert {

/// The root group of an open file or one of its groups, for reading: variables are
/// numbered within their group, and every call names the group.
class NetcdfGroup {
 public:
  NetcdfGroup() = default;
  NetcdfGroup(std::string path, int id) : path_(std::move(path)), id_(id) {}

  int id() const { return id_; }
  const std::string& path() const { return path_; }

  /// Throws ConvertError "PATH: WHAT: netCDF's reason" when `status` is an error.
  void check(int status, const std::string& what) const;

  // Attributes of a variable (or NC_GLOBAL); empty when absent.
  std::optional<std::string> text_attribute(int var, const std::string& name) const;
  std::vector<double> number_attribute(int var, const std::string& name) const;

  std::string variable_name(int var) const;
  std::string dimension_name(int dim) const;
  std::size_t dimension_length(int dim) const;
  /// The variable's dimension ids.
  std::vector<int> dimensions(int var) const;
  /// A variable of this group by name, or -1.
  int find_variable(const std::string& name) const;
  /// The whole of a variable as doubles.
  std::vector<double> read_axis(int var) const;
  /// The group that holds the coordinate variable of dimension `dim` as seen from here
  /// (this group or the nearest one above it that has a variable of the dimension's
  /// name), with that variable; nothing when there is none.
  std::optional<std::pair<NetcdfGroup, int>> find_coordinate(int dim) const;
  /// The group's path ("/" for the root group).
  std::string group_path() const;

 protected:
  std::string path_;
  int id_ = -1;
};

class NetcdfFile : public NetcdfGroup {
 public:
  enum class Mode { read, create };
  NetcdfFile(const std::string& path, Mode mode);
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;
  ~NetcdfFile();

  /// Closes the file, reporting a failure to write it out.
  void close();

  void put_text(int var, const std::string& name, const std::string& value);
  void put_double(int var, const std::string& name, double value);
  void put_float(int var, const std::string& name, float value);
  void put_int(int var, const std::string& name, int value);

  /// The group and variable of a path such as "/Grid/precipitation" or "Grid/precipitation"
  /// (a plain name is a variable of the root group); nothing when there is none.
  std::optional<std::pair<NetcdfGroup, int>> find_variable_path(const std::string& path) const;
};

}  // namespace vrenk::convert
