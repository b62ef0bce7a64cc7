// vrenk_convert on files shaped like the products hydrologists download (ERA5, ERA5-Land,
// AORC, IMERG, CPC, E-OBS, CaPA, files from wgrib2), made with ncgen, CDO and NCO: each
// checked value by value against what the product means, or against its exact refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "r2c_frame_reader.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;
using test::convert_command;
using test::run_command;

// Writes NAME.cdl and makes NAME.nc of it with ncgen (NetCDF-4).
void ncgen(const test::TempDir& dir, const std::string& name, const std::string& cdl) {
  dir.write(name + ".cdl", cdl);
  const auto made = run_command(dir.path(), "ncgen -4 -o " + name + ".nc " + name + ".cdl");
  ASSERT_EQ(made.exit_status, 0) << made.err;
}

// A header of a (time, lat, lon) file on 2 x 2 cells (43..44 N, 80..79 W).
std::string grid_cdl(const std::string& name, const std::string& time_units, const std::string& variable,
                     const std::string& extra = "") {
  return "netcdf " + name +
         " {\ndimensions: time = UNLIMITED ; lat = 2 ; lon = 2 ; nv = 2 ;\nvariables:\n"
         "  double time(time) ; time:units = \"" +
         time_units +
         "\" ; time:standard_name = \"time\" ;\n"
         "  double lat(lat) ; lat:units = \"degrees_north\" ;\n"
         "  double lon(lon) ; lon:units = \"degrees_east\" ;\n" +
         variable + "\n" + extra;
}

std::vector<FrameStamp> stamps_of(const std::vector<test::ReadFrame>& frames) {
  std::vector<FrameStamp> stamps;
  for (const auto& f : frames) stamps.push_back(f.stamp);
  return stamps;
}

// ERA5 as the download service wrote it: tp in m packed into 16-bit integers, latitude from
// north to south, longitude from 0 to 360, hours since 1900; the 00 UTC step of a download
// is the last hour of the day before and --start leaves it out.
TEST(convert_products, era5_packed_north_to_south_0_to_360) {
  test::TempDir dir;
  ncgen(dir, "era5",
        "netcdf era5 {\ndimensions: longitude = 2 ; latitude = 3 ; time = 3 ;\nvariables:\n"
        "  float longitude(longitude) ; longitude:units = \"degrees_east\" ; longitude:long_name = \"longitude\" ;\n"
        "  float latitude(latitude) ; latitude:units = \"degrees_north\" ; latitude:long_name = \"latitude\" ;\n"
        "  int time(time) ; time:units = \"hours since 1900-01-01 00:00:00.0\" ; time:long_name = \"time\" ;\n"
        "    time:calendar = \"gregorian\" ;\n"
        "  short tp(time, latitude, longitude) ; tp:scale_factor = 1.0e-6 ; tp:add_offset = 0.02 ;\n"
        "    tp:_FillValue = -32767s ; tp:missing_value = -32767s ; tp:units = \"m\" ;\n"
        "    tp:long_name = \"Total precipitation\" ;\n"
        "data:\n  longitude = 278, 278.25 ;\n  latitude = 42.75, 42.5, 42.25 ;\n"
        "  time = 1034376, 1034377, 1034378 ;\n"
        "  tp = -20000, -19000, -18000, -17000, -16000, -15000,\n"
        "       -20000, -19500, -32767, -10000, 0, 100,\n"
        "       -19990, -19980, -19970, -19960, -19950, -19940 ;\n}\n");
  // ERA5's hours are amounts, which three steps cannot show: the option says it.
  const auto result = run_command(dir.path(), convert_command("--not-accumulated --start 2018-01-01 era5.nc era5.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("2 frames of 2 x 3 cells from tp, 2018-01-01 01:00:00 to 2018-01-01 02:00:00"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(", 1 missing values written as 0"), std::string::npos) << result.out;
  const auto frames = test::read_all_frames(dir / "era5.r2c");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(stamps_of(frames), (std::vector<FrameStamp>{{2018, 1, 1, 1}, {2018, 1, 1, 2}}));
  // Rows from the south: file row 3 first. mm = (raw x 1e-6 + 0.02) x 1000.
  const auto mm = [](double raw) { return static_cast<float>((raw * 1e-6 + 0.02) * 1000); };
  const int order[6] = {4, 5, 2, 3, 0, 1};  // r2c cell -> file cell
  const double raw[2][6] = {{-20000, -19500, -32767, -10000, 0, 100}, {-19990, -19980, -19970, -19960, -19950, -19940}};
  for (std::size_t f = 0; f < 2; ++f)
    for (std::size_t i = 0; i < 6; ++i) {
      const double r = raw[f][order[i]];
      EXPECT_FLOAT_EQ(frames[f].values[i], r == -32767 ? 0.0f : mm(r)) << "frame " << f << " cell " << i;
    }
  // Longitudes east of 180 are the same places west of Greenwich, where the model has them.
  const convert::R2cFrameReader reader((dir / "era5.r2c").string());
  EXPECT_EQ(reader.header().xorigin.value(), -82.125);
  EXPECT_EQ(reader.header().yorigin.value(), 42.125);
  EXPECT_EQ(reader.header().xdelta.value(), 0.25);
  EXPECT_EQ(reader.header().ydelta.value(), 0.25);
}

// ERA5-Land's tp is a running total from 00 UTC: the 01 UTC step holds its own hour, the
// 00 UTC step the whole day before.
const std::string era5_land_header =
    "netcdf land {\ndimensions: time = UNLIMITED ; lat = 1 ; lon = 2 ; nv = 2 ;\nvariables:\n"
    "  double time(time) ; time:units = \"hours since 2018-01-01 00:00:00\" ;\n"
    "  double lat(lat) ; lat:units = \"degrees_north\" ; lat:bounds = \"lat_bnds\" ;\n"
    "  double lat_bnds(lat, nv) ;\n"
    "  double lon(lon) ; lon:units = \"degrees_east\" ;\n"
    "  float tp(time, lat, lon) ; tp:units = \"m\" ; tp:long_name = \"Total precipitation\" ;\n"
    "data:\n  lat = 43 ; lat_bnds = 42.95, 43.05 ; lon = -80, -79.9 ;\n";

TEST(convert_products, era5_land_running_totals) {
  test::TempDir dir;
  // The case: 0.001, 0.002, 0.003 m at 01, 02, 03 UTC are 1 mm each hour; the
  // 00 UTC step before them is the day before's total.
  ncgen(dir, "land",
        era5_land_header +
            "  time = 0, 1, 2, 3 ;\n  tp = 0.02, 0.01, 0.001, 0.0005, 0.002, 0.0015, 0.003, 0.0015 ;\n}\n");
  auto result = run_command(dir.path(), convert_command("--accumulated land.nc land.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "vrenk_convert: land.nc -> land.r2c: 3 frames of 2 x 1 cells from tp (amounts of the running totals, "
            "which start again at 0:00 UTC), 2018-01-01 01:00:00 to 2018-01-01 03:00:00, the step ending at "
            "2018-01-01 00:00:00 left out (its running total began before the file), 1 day with fewer than 24 "
            "hourly frames: 2018-01-01 has 3 of 24 hours: the steps ending at 2018-01-01 04:00:00 to 2018-01-02 "
            "00:00:00 are missing, values with 2 decimals in 6 columns, 0 missing values written as 0\n");
  auto frames = test::read_all_frames(dir / "land.r2c");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].values, (std::vector<float>{1, 0.5f}));
  EXPECT_EQ(frames[1].values, (std::vector<float>{1, 1}));
  EXPECT_EQ(frames[2].values, (std::vector<float>{1, 0}));

  // Across midnight: the 00 UTC step is the day's last hour, the 01 UTC step starts again.
  // 1 mm every hour from 01 UTC on 1 January to 02 UTC on 2 January.
  std::string times, values;
  for (int h = 1; h <= 26; ++h) {
    const int total = h <= 24 ? h : h - 24;
    if (h > 1) {
      times += ", ";
      values += ", ";
    }
    times += std::to_string(h);
    values += std::to_string(total) + "e-3, " + std::to_string(2 * total) + "e-3";
  }
  ncgen(dir, "days", era5_land_header + "  time = " + times + " ;\n  tp = " + values + " ;\n}\n");
  result = run_command(dir.path(), convert_command("--accumulated days.nc days.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  frames = test::read_all_frames(dir / "days.r2c");
  ASSERT_EQ(frames.size(), 26u);
  for (const auto& f : frames) EXPECT_EQ(f.values, (std::vector<float>{1, 2})) << f.stamp.day << " " << f.stamp.hour;
  EXPECT_EQ(frames.back().stamp, (FrameStamp{2018, 1, 2, 2}));
  // --start inside a day: the hour before the first kept one is read for its total.
  result = run_command(dir.path(),
                       convert_command("--accumulated --start 2018-01-01T05 --end 2018-01-01T06 days.nc part.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  frames = test::read_all_frames(dir / "part.r2c");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].stamp, (FrameStamp{2018, 1, 1, 5}));
  EXPECT_EQ(frames[0].values, (std::vector<float>{1, 2}));

  // Without an option a day and two hours that fall at one hour of the day are refused,
  // naming both options; never converted as they are.
  result = run_command(dir.path(), convert_command("days.nc plain.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: days.nc: variable tp: cannot tell whether the values are amounts per hour or running "
            "totals: the file does not say (no cell_methods, time bounds, GRIB_stepType or rate units), and over "
            "these 26 hours the values fall only in the hours ending at 01:00: running totals that start again at "
            "0:00 UTC, or amounts? Give --not-accumulated if they are amounts per hour, or --accumulated if they "
            "are running totals that start again at 00 UTC (ERA5-Land's; --accumulated=HH,... for other hours)\n");
  EXPECT_FALSE(fs::exists(dir / "plain.r2c"));
  EXPECT_EQ(run_command(dir.path(), convert_command("--not-accumulated days.nc plain.r2c")).exit_status, 0);

  // A total that falls within a day is no running total.
  ncgen(dir, "fall", era5_land_header + "  time = 1, 2, 3 ;\n  tp = 0.001, 0.001, 0.002, 0.002, 0.0015, 0.003 ;\n}\n");
  result = run_command(dir.path(), convert_command("--accumulated fall.nc fall.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: fall.nc: variable tp: the running total at row 1, column 1 of the file falls from "
            "2.00000009 mm to 1.50000001 mm in the hour ending at 2018-01-01 03:00:00, more than its rounding as "
            "stored: expected totals that only grow between restarts (at 0:00 UTC; --accumulated=HH,... sets the "
            "hours)\n");
}

// Amounts of real rain are not taken for running totals: they fall as a shower ends.
TEST(convert_products, real_hourly_amounts_are_not_running_totals) {
  test::TempDir dir;
  ncgen(dir, "rain",
        era5_land_header +
            "  time = 1, 2, 3, 4, 5 ;\n  tp = 0, 0.001, 0.001, 0.003, 0.002, 0.004, 0.0005, 0.004, 0, 0.001 ;\n}\n");
  const auto result = run_command(dir.path(), convert_command("rain.nc rain.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("from tp (amounts per hour, as the values show: they fall clearly in the hours ending at "
                            "04:00 and 05:00)"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(test::read_all_frames(dir / "rain.r2c")[2].values, (std::vector<float>{2, 4}));
}

// AORC: one file per hour, APCP_surface in kg/m^2, times in seconds since 1970 without
// bounds; the files given in any order make one series.
TEST(convert_products, aorc_one_file_per_hour) {
  test::TempDir dir;
  for (int h = 1; h <= 3; ++h)
    ncgen(dir, "aorc_" + std::to_string(h),
          grid_cdl("aorc", "seconds since 1970-01-01 00:00:00 UTC",
                   "  float APCP_surface(time, lat, lon) ; APCP_surface:units = \"kg/m^2\" ;\n"
                   "  APCP_surface:_FillValue = -9999.f ;") +
              "data:\n  time = " + std::to_string(1514764800 + 3600 * h) +
              " ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n  APCP_surface = " + std::to_string(4 - h) + ", 0.5, 0, " +
              std::to_string(10 * h) + " ;\n}\n");
  auto result = run_command(dir.path(), convert_command("aorc_3.nc aorc_1.nc aorc_2.nc aorc.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find(':', 15)), "vrenk_convert: 3 files (aorc_3.nc ...) -> aorc.r2c");
  const auto frames = test::read_all_frames(dir / "aorc.r2c");
  ASSERT_EQ(frames.size(), 3u);
  for (int h = 1; h <= 3; ++h) {
    EXPECT_EQ(frames[static_cast<std::size_t>(h - 1)].stamp, (FrameStamp{2018, 1, 1, h}));
    EXPECT_EQ(frames[static_cast<std::size_t>(h - 1)].values,
              (std::vector<float>{static_cast<float>(4 - h), 0.5f, 0, static_cast<float>(10 * h)}));
  }
  // A file given twice repeats its step.
  result = run_command(dir.path(), convert_command("aorc_1.nc aorc_2.nc aorc_1.nc twice.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: aorc_1.nc: its step 1 at 2018-01-01 01:00:00 is not after the step at 2018-01-01 "
            "01:00:00 of aorc_1.nc: expected files whose steps do not overlap or repeat\n");
  EXPECT_FALSE(fs::exists(dir / "twice.r2c"));
}

// IMERG: precipitation in mm/hr in the group /Grid, stored (time, lon, lat), in half hours
// with bounds: each hour is the sum of its two half hours, rate times half an hour.
TEST(convert_products, imerg_half_hours_in_a_group_lon_lat) {
  test::TempDir dir;
  const std::string group =
      "netcdf imerg {\ngroup: Grid {\ndimensions: time = 4 ; lon = 3 ; lat = 2 ; nv = 2 ;\nvariables:\n"
      "  int time(time) ; time:units = \"seconds since 1970-01-01 00:00:00 UTC\" ; time:bounds = \"time_bnds\" ;\n"
      "    time:standard_name = \"time\" ; time:calendar = \"julian\" ;\n"
      "  int time_bnds(time, nv) ;\n"
      "  float lon(lon) ; lon:units = \"degrees_east\" ; lon:standard_name = \"longitude\" ;\n"
      "  float lat(lat) ; lat:units = \"degrees_north\" ; lat:standard_name = \"latitude\" ;\n"
      "  float precipitation(time, lon, lat) ; precipitation:units = \"mm/hr\" ;\n"
      "    precipitation:_FillValue = -9999.9f ;\n"
      "  float randomError(time, lon, lat) ; randomError:units = \"mm/hr\" ;\n"
      "data:\n  time = 1514764800, 1514766600, 1514768400, 1514770200 ;\n"
      "  time_bnds = 1514764800, 1514766600, 1514766600, 1514768400, 1514768400, 1514770200, 1514770200, "
      "1514772000 ;\n"
      "  lon = -79.95, -79.85, -79.75 ;\n  lat = 43.05, 43.15 ;\n";
  // Values (lon, lat): cell (x, y) holds 10 x + y + half hour / 10 ... in mm/hr.
  std::string values;
  for (int t = 0; t < 4; ++t)
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 2; ++y) {
        if (!values.empty()) values += ", ";
        values += std::to_string(2 * (10 * x + y) + t);
      }
  // IMERG labels its time julian: its dates are standard ones, which julian dates are
  // from 1900-03-01 to 2100-02-28.
  ncgen(dir, "imerg", group + "  precipitation = " + values + " ;\n}\n}\n");
  auto result = run_command(dir.path(), convert_command("imerg.nc imerg.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: imerg.nc: several three-dimensional variables (/Grid/precipitation, "
            "/Grid/randomError): choose one with --var\n");
  result = run_command(dir.path(), convert_command("--var /Grid/precipitation imerg.nc imerg.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("2 frames of 3 x 2 cells from /Grid/precipitation (each the sum of 2 steps of 30 "
                            "minutes), 2018-01-01 01:00:00 to 2018-01-01 02:00:00"),
            std::string::npos)
      << result.out;
  const auto frames = test::read_all_frames(dir / "imerg.r2c");
  ASSERT_EQ(frames.size(), 2u);
  for (std::size_t hour = 0; hour < 2; ++hour)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const double rate1 = 2 * (10 * x + y) + 2 * static_cast<int>(hour), rate2 = rate1 + 1;
        EXPECT_EQ(frames[hour].values[static_cast<std::size_t>(y * 3 + x)], static_cast<float>((rate1 + rate2) * 0.5))
            << "hour " << hour << " x " << x << " y " << y;
      }
  // An hour that lacks a half hour is refused, naming it.
  result = run_command(dir.path(), "ncks -O -d time,0,2 imerg.nc three.nc");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  result = run_command(dir.path(), convert_command("--var /Grid/precipitation three.nc three.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: three.nc: time coordinate time: the hour ending at 2018-01-01 02:00:00 has 1 of its 2 "
            "steps of 30 minutes (the first missing covers 2018-01-01 01:30:00 to 2018-01-01 02:00:00): expected "
            "every part of each hour (convert the hours around it with --start and --end)\n");
  result = run_command(dir.path(), convert_command("--var /Grid/precipitation --end 2018-01-01T01 three.nc one.r2c"));
  EXPECT_EQ(result.exit_status, 0) << result.err;
}

// A CPC-like daily file: no bounds, times at 00:00 of each date; the date is the day, as
// vrenk's daily frame stamped DATE 01:00 holds it. A missing day is reported.
TEST(convert_products, cpc_daily_without_bounds) {
  test::TempDir dir;
  ncgen(dir, "cpc",
        grid_cdl("cpc", "hours since 1900-01-01 00:00:00",
                 "  float precip(time, lat, lon) ; precip:units = \"mm\" ; precip:missing_value = -9.96921e+36f ;") +
            "data:\n  time = 1034376, 1034424, 1034448 ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n"
            "  precip = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 ;\n}\n");
  const auto result = run_command(dir.path(), convert_command("--end 2018-01-03 cpc.nc cpc.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out,
            "vrenk_convert: cpc.nc -> cpc.r2c: 2 frames of 2 x 2 cells from precip, 2018-01-01 01:00:00 to "
            "2018-01-03 01:00:00, 1 day missing between them (not written), the first 2018-01-02 01:00:00, values "
            "with 2 decimals in 6 columns, 0 missing values written as 0\n");
  const auto frames = test::read_all_frames(dir / "cpc.r2c");
  ASSERT_EQ(frames.size(), 2u);  // --end 2018-01-03 keeps the 3rd's daily frame, not the 4th's
  EXPECT_EQ(stamps_of(frames), (std::vector<FrameStamp>{{2018, 1, 1, 1}, {2018, 1, 3, 1}}));
  EXPECT_EQ(frames[1].values, (std::vector<float>{5, 6, 7, 8}));
}

// E-OBS: days from 06 to 06 UTC, without bounds (--day-start 06) or with them; the summary
// says how far such days lie from vrenk's.
TEST(convert_products, eobs_days_from_06_utc) {
  test::TempDir dir;
  const std::string rr = "  float rr(time, lat, lon) ; rr:units = \"mm\" ; rr:_FillValue = -9999.f ;";
  ncgen(dir, "eobs",
        grid_cdl("eobs", "days since 1950-01-01 00:00", rr) +
            "data:\n  time = 24837, 24838 ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n  rr = 1, 2, 3, -9999, 5, 6, 7, 8 "
            ";\n}\n");
  ncgen(dir, "bounded",
        grid_cdl("bounded", "days since 1950-01-01 00:00", rr, "  double time_bnds(time, nv) ;\n") +
            "data:\n  time = 24837.5, 24838.5 ;\n  time_bnds = 24837.25, 24838.25, 24838.25, 24839.25 ;\n"
            "  lat = 43, 44 ;\n  lon = -80, -79 ;\n  rr = 1, 2, 3, -9999, 5, 6, 7, 8 ;\n}\n");
  ASSERT_EQ(run_command(dir.path(), "ncatted -O -a bounds,time,c,c,time_bnds bounded.nc").exit_status, 0);
  const std::string summary =
      "2 frames of 2 x 2 cells from rr, 2018-01-01 07:00:00 to 2018-01-02 07:00:00, days from 6:00 to 6:00 UTC "
      "(6 hours after vrenk's days, which begin at 00:00), values with 2 decimals in 6 columns, 1 missing "
      "values written as 0\n";
  for (const std::string args : {"--day-start 06 eobs.nc", "bounded.nc"}) {
    SCOPED_TRACE(args);
    const auto result = run_command(dir.path(), convert_command(args + " out.r2c"));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out.substr(result.out.find("-> out.r2c: ") + 12), summary);
    const auto frames = test::read_all_frames(dir / "out.r2c");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].values, (std::vector<float>{1, 2, 3, 0}));
  }
  const auto clash = run_command(dir.path(), convert_command("--day-start 0 bounded.nc out.r2c"));
  EXPECT_EQ(clash.exit_status, 1);
  EXPECT_EQ(clash.err,
            "vrenk_convert: bounded.nc: time coordinate time: step 1 covers 2018-01-01 06:00:00 to 2018-01-02 "
            "06:00:00: its time bounds begin the day at 6:00, not at the 0:00 of --day-start\n");
}

// CaPA's 6-hour amounts: refused with bounds and without (after a cdo remapbil, which drops
// them), with the CDO step that sums them into days, which then convert.
TEST(convert_products, capa_six_hours_refused_then_summed_into_days) {
  test::TempDir dir;
  const std::string pr = "  float pr(time, lat, lon) ; pr:units = \"kg m-2\" ;";
  const std::string data =
      "  lat = 43, 44 ;\n  lon = -80, -79 ;\n"
      "  pr = 1, 2, 3, 4, 1, 1, 1, 1, 2, 2, 2, 2, 4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0 ;\n}\n";
  ncgen(dir, "capa",
        grid_cdl("capa", "hours since 2018-01-01 00:00:00", pr, "  double time_bnds(time, nv) ;\n") +
            "data:\n  time = 6, 12, 18, 24, 30, 36, 42, 48 ;\n"
            "  time_bnds = 0, 6, 6, 12, 12, 18, 18, 24, 24, 30, 30, 36, 36, 42, 42, 48 ;\n" +
            data);
  ASSERT_EQ(run_command(dir.path(), "ncatted -O -a bounds,time,c,c,time_bnds capa.nc").exit_status, 0);
  ncgen(dir, "nobounds",
        grid_cdl("nobounds", "hours since 2018-01-01 00:00:00", pr) +
            "data:\n  time = 6, 12, 18, 24, 30, 36, 42, 48 ;\n" + data);
  const std::string why =
      ": vrenk reads hourly and daily frames, and an amount over 6 hours cannot be split into hours or days "
      "without inventing how it fell; sum them into days (cdo settbounds,day -daysum -shifttime,-1hour ";
  auto result = run_command(dir.path(), convert_command("capa.nc capa.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "vrenk_convert: capa.nc: time coordinate time: steps of 6 hours (from the time bounds)" + why +
                            "capa.nc days.nc) and convert days.nc as the daily input\n");
  result = run_command(dir.path(), convert_command("nobounds.nc capa.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: nobounds.nc: time coordinate time: steps of 6 hours (from the spacing of the "
            "times)" +
                why + "nobounds.nc days.nc) and convert days.nc as the daily input\n");
  for (const std::string name : {"capa", "nobounds"}) {
    SCOPED_TRACE(name);
    result = run_command(dir.path(), "cdo -s settbounds,day -daysum -shifttime,-1hour " + name + ".nc days.nc");
    ASSERT_EQ(result.exit_status, 0) << result.err;
    result = run_command(dir.path(), convert_command("days.nc days.r2c"));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto frames = test::read_all_frames(dir / "days.r2c");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(stamps_of(frames), (std::vector<FrameStamp>{{2018, 1, 1, 1}, {2018, 1, 2, 1}}));
    EXPECT_EQ(frames[0].values, (std::vector<float>{8, 5, 6, 7}));
    EXPECT_EQ(frames[1].values, (std::vector<float>{11, 0, 0, 0}));
  }
}

// wgrib2 writes "seconds since 1970-01-01 00:00:00.0 0:00" on every file it converts from
// GRIB (Stage IV, MRMS); hourly with a gap, which is converted as it is and reported.
TEST(convert_products, wgrib2_time_units_and_a_gap) {
  test::TempDir dir;
  ncgen(dir, "stage4",
        grid_cdl("stage4", "seconds since 1970-01-01 00:00:00.0 0:00",
                 "  float APCP_surface(time, lat, lon) ; APCP_surface:units = \"kg/m^2\" ;\n"
                 "  APCP_surface:_FillValue = 9.999e+20f ;") +
            "data:\n  time = 1514768400, 1514772000, 1514782800 ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n"
            "  APCP_surface = 1, 0, 0, 2, 0.5, 0, 0, 0, 3, 3, 3, 3 ;\n}\n");
  // Stage IV's hours are amounts; three hours with falls at one hour cannot show it.
  const auto result = run_command(dir.path(), convert_command("--not-accumulated stage4.nc stage4.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("3 frames of 2 x 2 cells from APCP_surface, 2018-01-01 01:00:00 to 2018-01-01 05:00:00, "
                            "2 hours missing between them (not written), the first 2018-01-01 03:00:00"),
            std::string::npos)
      << result.out;
  const auto frames = test::read_all_frames(dir / "stage4.r2c");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].stamp, (FrameStamp{2018, 1, 1, 5}));
  EXPECT_EQ(frames[2].values, (std::vector<float>{3, 3, 3, 3}));
}

// A ZIP archive (the new ERA5 download service's) and a GRIB file (written by CDO) are
// named for what they are, with the step that gives NetCDF; after it the file converts.
TEST(convert_products, zip_and_grib_are_named_with_the_way_out) {
  test::TempDir dir;
  dir.write("era5.nc", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "data_0.nc" + std::string(40, '\0'));
  auto result = run_command(dir.path(), convert_command("era5.nc era5.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: era5.nc: is a ZIP archive, not NetCDF: unzip it (unzip era5.nc) and convert the NetCDF "
            "file it holds\n");

  ncgen(dir, "hourly",
        grid_cdl("hourly", "hours since 2018-01-01 00:00:00", "  float tp(time, lat, lon) ; tp:units = \"mm\" ;") +
            "data:\n  time = 1, 2 ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n  tp = 1, 2, 3, 4, 5, 6, 7, 8 ;\n}\n");
  ASSERT_EQ(run_command(dir.path(), "cdo -s -f grb2 copy hourly.nc hourly.grb").exit_status, 0);
  result = run_command(dir.path(), convert_command("hourly.grb hourly.r2c"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: hourly.grb: is a GRIB file, not NetCDF: convert it to NetCDF first (cdo -f nc4 copy "
            "hourly.grb OUT.nc) and convert OUT.nc\n");
  ASSERT_EQ(run_command(dir.path(), "cdo -s -f nc4 copy hourly.grb OUT.nc").exit_status, 0);
  result = run_command(dir.path(), convert_command("--scale 1 --not-accumulated OUT.nc hourly.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  const auto frames = test::read_all_frames(dir / "hourly.r2c");
  ASSERT_EQ(frames.size(), 2u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(frames[1].values[i], 5.0 + static_cast<double>(i), 1e-3);
}

// Layouts and grids met in downloads: a single level or member, more than one refused, a
// time without units, a rotated pole; and the counts of values below 0 and outside the
// valid range.
TEST(convert_products, layouts_grids_and_counts) {
  struct Case {
    std::string name, cdl, args;
    int status;
    std::string expected;  // the whole of standard error, or a part of the summary
  };
  const std::string head =
      "netcdf p {\ndimensions: time = 2 ; number = 1 ; members = 2 ; lat = 2 ; lon = 2 ;\n"
      "variables:\n  double lat(lat) ; lat:units = \"degrees_north\" ;\n"
      "  double lon(lon) ; lon:units = \"degrees_east\" ;\n";
  const std::string time = "  double time(time) ; time:units = \"hours since 2018-01-01\" ;\n";
  const std::string data = "data:\n  time = 1, 2 ;\n  lat = 43, 44 ;\n  lon = -80, -79 ;\n";
  const Case cases[] = {
      {"single member",
       head + time + "  float tp(time, number, lat, lon) ; tp:units = \"mm\" ;\n" + data +
           "  tp = 1, 2, 3, 4, 5, 6, 7, 8 ;\n}\n",
       "--not-accumulated", 0, "2 frames of 2 x 2 cells from tp"},
      {"two members", head + time + "  float tp(time, members, lat, lon) ; tp:units = \"mm\" ;\n" + data + "}\n", "", 1,
       "vrenk_convert: p.nc: variable tp has four dimensions (time, members, lat, lon) with 2 members values: "
       "expected one (select it first, e.g. ncks -d members,0 p.nc one.nc)\n"},
      {"time without units",
       head + "  double time(time) ;\n  float tp(time, lat, lon) ; tp:units = \"mm\" ;\n" + data + "}\n", "", 1,
       "vrenk_convert: p.nc: variable tp: time coordinate time has no units: expected \"UNIT since DATE\" (set them, "
       "e.g. ncatted -a units,time,o,c,\"hours since 1970-01-01 00:00:00\" p.nc)\n"},
      {"rotated pole",
       "netcdf p {\ndimensions: time = 2 ; rlat = 2 ; rlon = 2 ;\nvariables:\n" + time +
           "  double rlat(rlat) ; rlat:standard_name = \"grid_latitude\" ; rlat:units = \"degrees\" ;\n"
           "  double rlon(rlon) ; rlon:standard_name = \"grid_longitude\" ; rlon:units = \"degrees\" ;\n"
           "  int rotated_pole ; rotated_pole:grid_mapping_name = \"rotated_latitude_longitude\" ;\n"
           "  float pr(time, rlat, rlon) ; pr:units = \"mm\" ; pr:grid_mapping = \"rotated_pole\" ;\n"
           "data:\n  time = 1, 2 ;\n  rlat = 1, 2 ;\n  rlon = 1, 2 ;\n}\n",
       "", 1,
       "vrenk_convert: p.nc: variable pr is on a rotated-pole grid, which r2c cannot describe: put it onto the "
       "model's grid with CDO first (vrenk_convert --cdo-grid basin/GRID.pdl > model.grid; cdo "
       "remapcon,model.grid p.nc remapped.nc) and convert remapped.nc\n"},
      {"below 0 and outside the valid range",
       head + time + "  float tp(time, lat, lon) ; tp:units = \"mm\" ; tp:valid_range = -1.f, 100.f ;\n" + data +
           "  tp = 1, -0.5, 150, 4, 5, 6, -2, -0.25 ;\n}\n",
       "--not-accumulated", 0,
       ", 2 missing values written as 0 (2 of them outside the valid range), 2 values below 0 kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    ncgen(dir, "p", c.cdl);
    const auto result = run_command(dir.path(), convert_command(c.args + " p.nc out.r2c"));
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    if (c.status != 0) {
      EXPECT_EQ(result.err, c.expected);
    } else {
      EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out;
    }
  }
}

// r2c -> NetCDF -> r2c keeps a value of -9999: the NetCDF fill value is one no r2c number is.
TEST(convert_products, minus_9999_round_trips) {
  test::TempDir dir;
  dir.write("in.r2c",
            ":FileType r2c  ASCII  EnSim 1.0\n:Projection LatLong\n:Ellipsoid WGS84\n:xOrigin -80\n:yOrigin 43\n"
            ":xCount 2\n:yCount 1\n:xDelta 0.5\n:yDelta 0.5\n:endHeader\n"
            ":Frame 1 1 \"2018/01/01 01:00:00.000\"\n-9999 1.5\n:EndFrame\n");
  ASSERT_EQ(run_command(dir.path(), convert_command("in.r2c x.nc")).exit_status, 0);
  const auto dump = run_command(dir.path(), "ncdump -v precipitation x.nc");
  EXPECT_NE(dump.out.find("-9999, 1.5"), std::string::npos) << dump.out;
  ASSERT_EQ(run_command(dir.path(), convert_command("x.nc back.r2c")).exit_status, 0);
  EXPECT_EQ(test::read_all_frames(dir / "back.r2c")[0].values, (std::vector<float>{-9999, 1.5f}));
}

}  // namespace
}  // namespace vrenk
