// The grid of a product, as the r2c header written from it gives it back: every cell
// centre where the product's own coordinates put it, on fine grids far from their origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "r2c/r2c.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::convert_command;
using test::run_command;

// A CDL file of one hourly step on `lat` x `lon` centres (double coordinates, as the
// products write them).
std::string product_cdl(const std::vector<double>& lat, const std::vector<double>& lon) {
  const auto values = [](const std::vector<double>& v) {
    std::string text;
    char number[40];
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::snprintf(number, sizeof number, "%s%.17g", i == 0 ? "" : ", ", v[i]);
      text += number;
    }
    return text;
  };
  std::string cdl = "netcdf product {\ndimensions:\n  time = 1 ;\n  lat = " + std::to_string(lat.size()) +
                    " ;\n  lon = " + std::to_string(lon.size()) +
                    " ;\nvariables:\n"
                    "  double time(time) ;\n    time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
                    "    time:calendar = \"standard\" ;\n"
                    "  double lat(lat) ;\n    lat:units = \"degrees_north\" ;\n"
                    "  double lon(lon) ;\n    lon:units = \"degrees_east\" ;\n"
                    "  float APCP_surface(time, lat, lon) ;\n    APCP_surface:units = \"kg/m^2\" ;\n"
                    "data:\n  time = 1 ;\n  lat = " +
                    values(lat) + " ;\n  lon = " + values(lon) + " ;\n  APCP_surface = ";
  const std::size_t cells = lat.size() * lon.size();
  for (std::size_t i = 0; i < cells; ++i) cdl += i == 0 ? "0" : ", 0";
  return cdl + " ;\n}\n";
}

std::vector<double> centres(double first, double step, std::size_t count) {
  std::vector<double> c(count);
  for (std::size_t i = 0; i < count; ++i) c[i] = first + static_cast<double>(i) * step;
  return c;
}

// The largest distance, in cells, between a centre the header gives and the product's.
double worst_centre(double origin, double delta, std::vector<double> product) {
  if (product.front() > product.back()) std::reverse(product.begin(), product.end());  // rows run south to north
  double worst = 0;
  for (std::size_t i = 0; i < product.size(); ++i)
    worst = std::max(worst, std::fabs(origin + (static_cast<double>(i) + 0.5) * delta - product[i]) / delta);
  return worst;
}

TEST(convert_geometry, every_centre_of_a_fine_grid_stays_within_a_millionth_of_a_cell) {
  struct Case {
    const char* name;
    std::vector<double> lat, lon;
    const char* xdelta_line;  // as the header writes the cell size; none: any digits that hold
  };
  const Case cases[] = {
      // AORC: 1/120 degree, 8401 columns from 125 W.
      {"AORC", centres(25.0 + 1.0 / 240, 1.0 / 120, 3), centres(-125.0 + 1.0 / 240, 1.0 / 120, 8401), nullptr},
      // gridMET: 1/24 degree, 1386 columns, latitude north to south.
      {"gridMET", centres(49.4 - 1.0 / 48, -1.0 / 24, 4), centres(-124.766666666666 + 1.0 / 48, 1.0 / 24, 1386),
       nullptr},
      // A 0.1 degree grid whose coordinates are the decimals 42.05, 42.15, ...: written as 0.1.
      {"tenth of a degree",
       {42.05, 42.15, 42.25},
       {-81.95, -81.85, -81.75, -81.65},
       ":xDelta                     0.100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.write("product.cdl", product_cdl(c.lat, c.lon));
    ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o product.nc product.cdl").exit_status, 0);
    const auto converted = run_command(dir.path(), convert_command("--quiet product.nc product.r2c"));
    ASSERT_EQ(converted.exit_status, 0) << converted.err;
    const r2c::Reader reader = r2c::Reader::open((dir / "product.r2c").string());
    const r2c::Header& g = reader.header();
    EXPECT_LT(worst_centre(g.xorigin.value(), g.xdelta.value(), c.lon), 1e-6);
    EXPECT_LT(worst_centre(g.yorigin.value(), g.ydelta.value(), c.lat), 1e-6);
    if (c.xdelta_line != nullptr) {
      EXPECT_TRUE(test::has_line(test::read_file(dir / "product.r2c"), c.xdelta_line)) << c.xdelta_line;
    }
  }
}

}  // namespace
}  // namespace vrenk
