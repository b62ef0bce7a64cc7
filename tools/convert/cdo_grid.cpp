/*
 * Writes the CDO grid description text for the grid of a pdl or r2c file. The path entry point
 * first checks that the file opens. It then looks in the first 50 lines for a ":FileType" line
 * mentioning r2c, and reads the header with the r2c frame reader or the pdl header reader into a
 * CdoGrid. The CdoGrid entry point checks the projection, cell counts, cell sizes and UTM zone. It
 * then writes padded "name = value" lines: sizes, axis names and units, first centre and step,
 * every cell's bounds, and for UTM the transverse Mercator mapping with ellipsoid axes.
 */
#include "cdo_grid.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "common/fatal.hpp"
#include "convert_error.hpp"
#include "grid/pdl_header.hpp"
#include "r2c_frame_reader.hpp"

namespace vrenk::convert {

namespace {

std::string lower(std::string text) {
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The header value as it was written: the shortest decimal text of the 32-bit real it was
// read into, as a double (0.1 rather than 0.100000001490116).
double as_written(float value) {
  // to_chars of a float gives the shortest text that reads back as that float, so 0.1f becomes
  // "0.1", and reading that text as a double yields 0.1 instead of the float's exact widened
  // value.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  double result = 0;
  std::from_chars(text, end, result);
  return result;
}

// The shortest text that reads back as `value`.
std::string number(double value) {
  if (value == 0) value = 0;  // no "-0"
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// Whether the file's ":FileType" line names r2c (a pdl file's says pdl).
bool is_r2c(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  // Only the first 50 lines are searched, and a file with no ":FileType" line there is treated as
  // pdl; the first line starting with ":filetype" in any case decides, by whether it contains r2c
  // anywhere.
  for (int n = 0; n < 50 && std::getline(in, line); ++n) {
    const std::string text = lower(line);
    if (text.rfind(":filetype", 0) == 0) return text.find("r2c") != std::string::npos;
  }
  return false;
}

// Every failure of the pdl header reader becomes a ConvertError; a columns-layout file is refused
// with the same message whether the reader failed after learning the layout or succeeded.
CdoGrid pdl_grid(const std::string& path) {
  const auto no_grid_header = [&] {
    return ConvertError(path +
                        ": has no grid header (:Projection, :xOrigin, ... :endHeader): expected a pdl file in the "
                        "keyword layout");
  };
  PdlHeader header;
  try {
    read_pdl_header(path, path, header);
  } catch (const pdl_error& e) {
    // A first line without "#" is the old one-line layout, which gives no grid to describe.
    if (header.layout_known && header.layout == PdlHeader::Layout::columns) throw no_grid_header();
    throw ConvertError(e.what());
  } catch (const file_error& e) {
    throw ConvertError(path + ": " + e.what());
  }
  // Reached when the header read without error but is in the one-line layout.
  if (header.layout == PdlHeader::Layout::columns) throw no_grid_header();
  const GridDefinition& g = header.grid;
  // The header's 32-bit reals go through as_written, so the description shows the digits the file
  // holds.
  return {path,
          g.projection,
          g.ellipsoid,
          g.zone,
          as_written(g.xorigin),
          as_written(g.yorigin),
          as_written(g.xdelta),
          as_written(g.ydelta),
          g.xcount,
          g.ycount};
}

CdoGrid r2c_grid(const std::string& path) {
  // Nothing is caught here: whatever the reader's constructor throws reaches the caller unchanged.
  const R2cFrameReader reader(path);
  const r2c::Header& h = reader.header();
  return {path,
          h.projection,
          h.ellipsoid,
          h.zone,
          h.xorigin.value(),  // the header's own digits
          h.yorigin.value(),
          h.xdelta.value(),
          h.ydelta.value(),
          h.xcount,
          h.ycount};
}

// "NAME = v1 v2 ..." with at most eight values a line, as CDO writes it.
void put_values(std::string& out, const char* name, const std::vector<double>& values) {
  char head[32];
  std::snprintf(head, sizeof head, "%-10s= ", name);
  out += head;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The head "%-10s= " is 12 characters wide, so continuation lines are indented 12 blanks under
    // the first value; with 10 values, values 0 to 7 share the first line and 8 and 9 the second.
    if (i > 0) out += i % 8 == 0 ? "\n            " : " ";
    out += number(values[i]);
  }
  out += '\n';
}

void put(std::string& out, const char* name, const std::string& value) {
  // The name is padded to 10 characters so every "=" falls in the same column.
  char head[32];
  std::snprintf(head, sizeof head, "%-10s= ", name);
  out += head + value + '\n';
}

// Centre of cell i is origin plus (i + 0.5) cells: origin 10, delta 2 gives 11, 13, 15.
std::vector<double> centres(double origin, double delta, int count) {
  std::vector<double> v(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = origin + (static_cast<double>(i) + 0.5) * delta;
  return v;
}

// Two values per cell, its lower and upper edge, each computed from the index rather than by
// repeated addition: origin 10, delta 2, count 2 gives 10 12 12 14.
std::vector<double> bounds(double origin, double delta, int count) {
  std::vector<double> v(2 * static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < v.size() / 2; ++i) {
    v[2 * i] = origin + static_cast<double>(i) * delta;
    v[2 * i + 1] = origin + static_cast<double>(i + 1) * delta;
  }
  return v;
}

}  // namespace

std::string cdo_grid_description(const CdoGrid& g) {
  const std::string projection = lower(g.projection);
  // Compared in lower case, so "UTM", "utm" and "LatLong" in any case are accepted; every other
  // projection is refused.
  const bool utm = projection == "utm";
  if (!utm && projection != "latlong")
    throw ConvertError(g.source + ": projection \"" + g.projection +
                       "\" has no CDO grid description here: expected LatLong or UTM");
  // Written as !(delta > 0) so that a NaN cell size is refused as well as zero or negative ones.
  if (g.xcount < 1 || g.ycount < 1 || !(g.xdelta > 0) || !(g.ydelta > 0))
    throw ConvertError(g.source + ": grid of " + std::to_string(g.xcount) + " x " + std::to_string(g.ycount) +
                       " cells of " + number(g.xdelta) + " x " + number(g.ydelta) +
                       ": expected at least one cell each way and cell sizes above 0");
  if (utm && (g.zone < 1 || g.zone > 60))
    throw ConvertError(g.source + ": UTM zone " + std::to_string(g.zone) + ": expected a :Zone from 1 to 60");
  std::string out = "# CDO grid description of " + g.source +
                    " (vrenk_convert --cdo-grid): " + std::to_string(g.xcount) + " x " + std::to_string(g.ycount) +
                    " cells of " + number(g.xdelta) + " x " + number(g.ydelta) + (utm ? " m" : " degrees") +
                    ", lower-left corner " + number(g.xorigin) + ", " + number(g.yorigin) + "\n";
  put(out, "gridtype", utm ? "projection" : "lonlat");
  // The product is formed in 64 bits, since two int counts can multiply past the range of int.
  put(out, "gridsize", std::to_string(std::int64_t{g.xcount} * g.ycount));
  put(out, "xsize", std::to_string(g.xcount));
  put(out, "ysize", std::to_string(g.ycount));
  put(out, "xname", utm ? "x" : "lon");
  put(out, "xlongname", utm ? "\"easting\"" : "\"longitude\"");
  put(out, "xunits", utm ? "\"m\"" : "\"degrees_east\"");
  put(out, "yname", utm ? "y" : "lat");
  put(out, "ylongname", utm ? "\"northing\"" : "\"latitude\"");
  put(out, "yunits", utm ? "\"m\"" : "\"degrees_north\"");
  // The centres as a first value and a step, which CDO takes as they are (from a list of
  // values it would work the step out again, with its rounding); the bounds of each cell.
  put(out, "xfirst", number(centres(g.xorigin, g.xdelta, 1)[0]));
  put(out, "xinc", number(g.xdelta));
  put_values(out, "xbounds", bounds(g.xorigin, g.xdelta, g.xcount));
  put(out, "yfirst", number(centres(g.yorigin, g.ydelta, 1)[0]));
  put(out, "yinc", number(g.ydelta));
  put_values(out, "ybounds", bounds(g.yorigin, g.ydelta, g.ycount));
  if (utm) {
    // UTM as r2c knows it: the zone's transverse Mercator, northern hemisphere.
    put(out, "grid_mapping", "crs");
    put(out, "grid_mapping_name", "transverse_mercator");
    // The central meridian of zone z is 6z − 183 degrees: zone 1 gives −177, zone 17 gives −81.
    put(out, "longitude_of_central_meridian", number(g.zone * 6.0 - 183.0));
    put(out, "latitude_of_projection_origin", "0");
    put(out, "scale_factor_at_central_meridian", "0.9996");
    put(out, "false_easting", "500000");
    put(out, "false_northing", "0");
    // GRS80 and NAD83 get GRS80 axes, Clarke1866 and NAD27 get Clarke 1866 axes; any other name,
    // an empty one included, gets the WGS84 axes.
    const std::string e = lower(g.ellipsoid);
    if (e == "grs80" || e == "nad83") {
      put(out, "semi_major_axis", "6378137");
      put(out, "inverse_flattening", "298.257222101");
    } else if (e == "clarke1866" || e == "nad27") {
      put(out, "semi_major_axis", "6378206.4");
      put(out, "inverse_flattening", "294.978698214");
    } else {
      put(out, "semi_major_axis", "6378137");
      put(out, "inverse_flattening", "298.257223563");
    }
  }
  return out;
}

std::string cdo_grid_description(const std::string& path) {
  // An unreadable path is reported here, before format detection, which would otherwise find no
  // ":FileType" and try it as pdl.
  if (!std::ifstream(path)) throw ConvertError(path + ": cannot be opened for reading");
  return cdo_grid_description(is_r2c(path) ? r2c_grid(path) : pdl_grid(path));
}

}  // namespace vrenk::convert
