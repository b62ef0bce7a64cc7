/*
 * Wraps the netCDF-C calls for an open file and its groups. check turns every failing status into
 * a ConvertError prefixed with the file path and the action. NetcdfFile opens or creates the root
 * group, owns its id and closes it on destruction unless close already did. NetcdfGroup is a path
 * and group id pair that is copied freely and is meaningful only while its file is open. Lookups
 * that may find nothing return nullopt, -1 or an empty vector instead of throwing, leaving the
 * caller to word the error.
 */
#include "netcdf_file.hpp"

#include <netcdf.h>

#include "convert_error.hpp"

namespace vrenk::convert {

// Creation uses NC_CLOBBER, replacing any existing file, and always writes the NetCDF-4 format.
NetcdfFile::NetcdfFile(const std::string& path, Mode mode) : NetcdfGroup(path, -1) {
  const int status = mode == Mode::read ? nc_open(path.c_str(), NC_NOWRITE, &id_)
                                        : nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id_);
  if (status != NC_NOERR) {
    // id_ is reset to -1 so the object never holds an id the library did not give.
    id_ = -1;
    throw ConvertError(path + ": cannot " + (mode == Mode::read ? "open" : "create") +
                       " as NetCDF: " + nc_strerror(status));
  }
}

NetcdfFile::~NetcdfFile() {
  if (id_ >= 0) nc_close(id_);
}

void NetcdfGroup::check(int status, const std::string& what) const {
  if (status != NC_NOERR) throw ConvertError(path_ + ": " + what + ": " + nc_strerror(status));
}

void NetcdfFile::close() {
  // id_ is cleared before nc_close, so a failed close that throws from check does not leave the
  // destructor closing the same id again.
  const int id = id_;
  id_ = -1;
  check(nc_close(id), "closing the file");
}

std::optional<std::string> NetcdfGroup::text_attribute(int var, const std::string& name) const {
  nc_type type = 0;
  std::size_t length = 0;
  if (nc_inq_att(id_, var, name.c_str(), &type, &length) != NC_NOERR) return std::nullopt;
  // Text is read into a buffer of the attribute's length, and trailing NULs are stripped so a
  // terminator counted in the length does not end up in the value.
  if (type == NC_CHAR) {
    std::string value(length, '\0');
    check(nc_get_att_text(id_, var, name.c_str(), value.data()), "reading attribute " + name);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
  }
  // Only a single NC_STRING value is taken; arrays of strings and any other type give nullopt, the
  // same as an absent attribute.
  if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    check(nc_get_att_string(id_, var, name.c_str(), &value), "reading attribute " + name);
    // A null string reads as empty; the library's copy is freed after it is copied into text.
    std::string text = value ? value : "";
    nc_free_string(1, &value);
    return text;
  }
  return std::nullopt;
}

std::vector<double> NetcdfGroup::number_attribute(int var, const std::string& name) const {
  nc_type type = 0;
  std::size_t length = 0;
  if (nc_inq_att(id_, var, name.c_str(), &type, &length) != NC_NOERR) return {};
  // Text attributes give an empty vector like absent ones, while any numeric type is converted to
  // doubles by nc_get_att_double.
  if (type == NC_CHAR || type == NC_STRING) return {};
  std::vector<double> values(length);
  check(nc_get_att_double(id_, var, name.c_str(), values.data()), "reading attribute " + name);
  return values;
}

void NetcdfFile::put_text(int var, const std::string& name, const std::string& value) {
  check(nc_put_att_text(id_, var, name.c_str(), value.size(), value.c_str()), "writing attribute " + name);
}

void NetcdfFile::put_double(int var, const std::string& name, double value) {
  check(nc_put_att_double(id_, var, name.c_str(), NC_DOUBLE, 1, &value), "writing attribute " + name);
}

void NetcdfFile::put_float(int var, const std::string& name, float value) {
  check(nc_put_att_float(id_, var, name.c_str(), NC_FLOAT, 1, &value), "writing attribute " + name);
}

void NetcdfFile::put_int(int var, const std::string& name, int value) {
  check(nc_put_att_int(id_, var, name.c_str(), NC_INT, 1, &value), "writing attribute " + name);
}

std::string NetcdfGroup::variable_name(int var) const {
  // The zeroed buffer holds the longest name netCDF allows plus its terminator.
  char name[NC_MAX_NAME + 1] = {};
  check(nc_inq_varname(id_, var, name), "reading a variable name");
  return name;
}

std::string NetcdfGroup::dimension_name(int dim) const {
  char name[NC_MAX_NAME + 1] = {};
  check(nc_inq_dimname(id_, dim, name), "reading a dimension name");
  return name;
}

std::size_t NetcdfGroup::dimension_length(int dim) const {
  std::size_t length = 0;
  check(nc_inq_dimlen(id_, dim, &length), "reading a dimension length");
  return length;
}

std::vector<int> NetcdfGroup::dimensions(int var) const {
  int count = 0;
  check(nc_inq_varndims(id_, var, &count), "reading the dimensions of " + variable_name(var));
  std::vector<int> dims(static_cast<std::size_t>(count));
  // A scalar variable has no dimensions, so the id query is skipped.
  if (count > 0) check(nc_inq_vardimid(id_, var, dims.data()), "reading the dimensions of " + variable_name(var));
  return dims;
}

int NetcdfGroup::find_variable(const std::string& name) const {
  int var = -1;
  return nc_inq_varid(id_, name.c_str(), &var) == NC_NOERR ? var : -1;
}

std::vector<double> NetcdfGroup::read_axis(int var) const {
  const std::vector<int> dims = dimensions(var);
  std::size_t count = 1;
  // The count is the product of the dimension lengths. A scalar gives 1 and reads its one value;
  // any zero-length dimension gives an empty vector without a read.
  for (const int d : dims) count *= dimension_length(d);
  std::vector<double> values(count);
  if (count > 0) check(nc_get_var_double(id_, var, values.data()), "reading variable " + variable_name(var));
  return values;
}

std::optional<std::pair<NetcdfGroup, int>> NetcdfGroup::find_coordinate(int dim) const {
  const std::string name = dimension_name(dim);
  // Walks from this group towards the root, matching the dimension's name against variable names.
  // nc_inq_grp_parent fails at the root, which ends the walk with nothing.
  for (int group = id_;;) {
    int var = -1;
    if (nc_inq_varid(group, name.c_str(), &var) == NC_NOERR) return std::make_pair(NetcdfGroup(path_, group), var);
    int parent = -1;
    if (nc_inq_grp_parent(group, &parent) != NC_NOERR) return std::nullopt;
    group = parent;
  }
}

std::string NetcdfGroup::group_path() const {
  std::size_t length = 0;
  // The first call with a null buffer only measures the name; the second fills a string of that
  // length.
  check(nc_inq_grpname_full(id_, &length, nullptr), "reading a group name");
  std::string name(length, '\0');
  check(nc_inq_grpname_full(id_, &length, name.data()), "reading a group name");
  return name;
}

std::optional<std::pair<NetcdfGroup, int>> NetcdfFile::find_variable_path(const std::string& path) const {
  const std::size_t slash = path.rfind('/');
  int group = id_;
  // A slash at position 0, as in "/precip", means a variable of the root group; "Grid/precip" gets
  // its group name made absolute as "/Grid".
  if (slash != std::string::npos && slash > 0) {
    std::string group_name = path.substr(0, slash);
    if (group_name.front() != '/') group_name = "/" + group_name;
    if (nc_inq_grp_full_ncid(id_, group_name.c_str(), &group) != NC_NOERR) return std::nullopt;
  }
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  int var = -1;
  // A path ending in a slash leaves an empty name, which finds nothing.
  if (name.empty() || nc_inq_varid(group, name.c_str(), &var) != NC_NOERR) return std::nullopt;
  return std::make_pair(NetcdfGroup(path_, group), var);
}

}  // namespace vrenk::convert
