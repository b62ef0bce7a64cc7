// The built vrenk_convert against independent readers and writers of NetCDF (ncdump,
// ncgen, CDO) and against vrenk itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;
using test::convert_command;
using test::has_line;
using test::run_command;

// The example project's files, reached two levels up from the fixtures directory; its radcl folder
// holds the daily and hourly r2c files used below.
const fs::path example = fs::path(VRENK_FIXTURES) / "../../examples/grand_river";
// Holds the CDL inputs and the r2c files expected from them.
const fs::path fixtures = fs::path(VRENK_FIXTURES) / "convert";

// A small UTM r2c file of two hourly frames, as another program might write it.
const char* utm_r2c =
    ":FileType r2c  ASCII  EnSim 1.0\n"
    ":Name Rain\n"
    ":Projection UTM\n"
    ":Ellipsoid GRS80\n"
    ":Zone 17\n"
    ":xOrigin 500000.0\n"
    ":yOrigin 4800000.0\n"
    ":xCount 3\n"
    ":yCount 2\n"
    ":xDelta 1000.0\n"
    ":yDelta 1000.0\n"
    ":endHeader\n"
    ":Frame 1 1 \"2018/06/30 23:00:00.000\"\n"
    "0.5 1.25 0\n"
    "2 0 0.125\n"
    ":EndFrame\n"
    ":Frame 2 2 \"2018/07/01 00:00:00.000\"\n"
    "0 0 0\n"
    "0 12.5 999.99\n"
    ":EndFrame\n";

// Help and version exit 0 with the expected start of standard output; each bad usage exits 2,
// names the fault on the first line of standard error and leaves no out.nc.
TEST(convert_tool, help_version_and_bad_usage) {
  test::TempDir dir;
  const auto help = run_command(dir.path(), convert_command("--help"));
  EXPECT_EQ(help.exit_status, 0);
  // rfind from position 0 can only match at index 0, so this checks that the output begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("usage: vrenk_convert [options] IN.r2c OUT.nc\n", 0), 0u) << help.out;
  const auto version = run_command(dir.path(), convert_command("--version"));
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out.rfind("vrenk_convert ", 0), 0u);

  // The input exists so that each case below fails on its arguments, not on a missing file.
  dir.write("in.r2c", utm_r2c);
  struct Case {
    std::string args;
    std::string first_line;
  };
  const Case cases[] = {
      {"in.r2c", "vrenk_convert: expected an input and an output file"},
      {"--frobnicate in.r2c out.nc", "vrenk_convert: unknown option --frobnicate"},
      {"--scale abc in.r2c out.nc", "vrenk_convert: --scale abc: expected a number"},
      {"--start 2018/01/01 in.r2c out.nc",
       "vrenk_convert: --start 2018/01/01: expected a stamp such as 2018-01-01 or 2018-01-01T06:00"},
      {"--start 2018-02-01 --end 2018-01-01 in.r2c out.nc", "vrenk_convert: --start lies after --end"},
      {"--strict in.r2c out.nc", "vrenk_convert: --scale and --strict apply to a NetCDF input only"},
      {"in.r2c out.r2c", "vrenk_convert: out.r2c: the input is r2c, so the output is NetCDF: expected another name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = run_command(dir.path(), convert_command(c.args));
    EXPECT_EQ(result.exit_status, 2);
    // Only the first line of standard error is compared; with no newline, find gives npos and
    // substr takes the whole text.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
    EXPECT_FALSE(fs::exists(dir / "out.nc"));
  }
}

// The example's daily file as NetCDF: what ncdump and CDO see.
TEST(convert_tool, netcdf_written_from_r2c_reads_in_ncdump_and_cdo) {
  test::TempDir dir;
  const auto result =
      run_command(dir.path(), convert_command("'" + (example / "radcl/daily_met.r2c").string() + "' daily.nc"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // 2018-01-01 01:00 to 2018-01-21 01:00 spans 20 days, so 21 daily frames.
  EXPECT_NE(result.out.find("-> daily.nc: 21 daily frames of 24 x 20 cells, 2018-01-01 01:00:00 to "
                            "2018-01-21 01:00:00\n"),
            std::string::npos)
      << result.out;

  // -s adds ncdump's special virtual attributes such as _ChunkSizes, _Shuffle, _DeflateLevel and
  // _Format, so storage settings are checked along with the CF metadata.
  const auto header = run_command(dir.path(), "ncdump -hs daily.nc");
  ASSERT_EQ(header.exit_status, 0) << header.err;
  // Chunks of 1 x 20 x 24 hold one whole frame each, and the unlimited time dimension reports 21
  // records.
  for (const char* line : {
           "time = UNLIMITED ; // (21 currently)",
           "lat = 20 ;",
           "lon = 24 ;",
           "time:units = \"hours since 2018-01-01 01:00:00\" ;",
           "time:calendar = \"standard\" ;",
           "time:bounds = \"time_bnds\" ;",
           "time:_ChunkSizes = 1024 ;",
           "lat:standard_name = \"latitude\" ;",
           "lat:axis = \"Y\" ;",
           "lon:units = \"degrees_east\" ;",
           "lon:bounds = \"lon_bnds\" ;",
           "float Precipitation(time, lat, lon) ;",
           "Precipitation:_FillValue = NaNf ;",
           "Precipitation:standard_name = \"lwe_thickness_of_precipitation_amount\" ;",
           "Precipitation:units = \"mm\" ;",
           "Precipitation:cell_methods = \"time: sum\" ;",
           "Precipitation:r2c_writtenby = \"vrenk_genproject\" ;",
           "Precipitation:_ChunkSizes = 1, 20, 24 ;",
           "Precipitation:_Shuffle = \"true\" ;",
           "Precipitation:_DeflateLevel = 1 ;",
           ":Conventions = \"CF-1.8\" ;",
           ":_Format = \"netCDF-4\" ;",
       })
    EXPECT_TRUE(has_line(header.out, line)) << line << "\n" << header.out;

  // Cell centres half a cell in from the lower-left corner, and the daily intervals.
  const auto values = run_command(dir.path(), "ncdump -v lat,lon,time_bnds -p 9,9 daily.nc");
  // With the 0.1 degree cells whose lower-left corner is at -82.0 longitude and 42.0 latitude, the
  // first centres are -82.0 + 0.05 = -81.95 and 42.0 + 0.05 = 42.05.
  EXPECT_NE(values.out.find(" lon = -81.95, -81.85, -81.75, "), std::string::npos) << values.out;
  EXPECT_NE(values.out.find(" lat = 42.05, 42.15, 42.25, "), std::string::npos) << values.out;
  // The first frame's bounds are -1 to 23 hours and the twenty-first's 479 to 503, 480 hours (20
  // days) later, each interval 24 hours wide.
  EXPECT_TRUE(has_line(values.out, "-1, 23,")) << values.out;
  EXPECT_TRUE(has_line(values.out, "479, 503 ;")) << values.out;

  // CDO reads the file on its own terms: 24 x 20 = 480 points, lon from -81.95 to -81.95 + 23 x
  // 0.1 = -79.65, lat from 42.05 to 42.05 + 19 x 0.1 = 43.95, with cell bounds and 21 time steps.
  const auto sinfo = run_command(dir.path(), "cdo -s sinfon daily.nc");
  ASSERT_EQ(sinfo.exit_status, 0) << sinfo.err;
  for (const char* line : {
           "1 : lonlat                   : points=480 (24x20)",
           "lon : -81.95 to -79.65 by 0.1 degrees_east",
           "lat : 42.05 to 43.95 by 0.1 degrees_north",
           "available : cellbounds",
           "time : 21 steps",
           "RefTime =  2018-01-01 01:00:00  Units = hours  Calendar = standard  Bounds = true",
           "2018-01-21 01:00:00",
       })
    EXPECT_TRUE(has_line(sinfo.out, line)) << line << "\n" << sinfo.out;
}

// A UTM header gives x/y in metres with a transverse Mercator grid mapping, and comes back
// as the same UTM header.
TEST(convert_tool, utm_grid_has_a_transverse_mercator_mapping) {
  test::TempDir dir;
  dir.write("utm.r2c", utm_r2c);
  // r2c to NetCDF; the output name's extension picks the direction.
  ASSERT_EQ(run_command(dir.path(), convert_command("utm.r2c utm.nc")).exit_status, 0);
  const auto header = run_command(dir.path(), "ncdump -h utm.nc");
  // UTM zone 17 has its central meridian at 6 x 17 - 183 = -81 degrees, and 298.257222101 is the
  // GRS80 inverse flattening, so the zone and ellipsoid of the header both reach the grid mapping.
  for (const char* line : {
           "float Rain(time, y, x) ;",
           "Rain:grid_mapping = \"crs\" ;",
           "crs:grid_mapping_name = \"transverse_mercator\" ;",
           "crs:longitude_of_central_meridian = -81. ;",
           "crs:scale_factor_at_central_meridian = 0.9996 ;",
           "crs:false_easting = 500000. ;",
           "crs:inverse_flattening = 298.257222101 ;",
           "x:standard_name = \"projection_x_coordinate\" ;",
           "y:units = \"m\" ;",
       })
    EXPECT_TRUE(has_line(header.out, line)) << line << "\n" << header.out;
  const auto sinfo = run_command(dir.path(), "cdo -s sinfon utm.nc");
  // x centres: 500000 + 1000 / 2 = 500500 for the first of three columns, and 500500 + 2 x 1000 =
  // 502500 for the last.
  EXPECT_TRUE(has_line(sinfo.out, "x : 500500 to 502500 by 1000 m")) << sinfo.out;

  // NetCDF back to r2c, with the grid mapping turned again into the UTM header.
  ASSERT_EQ(run_command(dir.path(), convert_command("utm.nc back.r2c")).exit_status, 0);
  const std::string back = test::read_file(dir / "back.r2c");
  // The writer aligns the header: text values start at column 20 (":Projection" is 11 characters
  // plus 9 blanks), and numbers end at column 36 (":Zone" 5 + 29 blanks + "17" 2); has_line trims
  // only the ends, so these inner blanks must match exactly.
  for (const std::string& line :
       {std::string(":Projection         UTM"), std::string(":Ellipsoid          GRS80"),
        ":Zone" + std::string(29, ' ') + "17", ":xOrigin" + std::string(15, ' ') + "500000.000000",
        ":yOrigin" + std::string(14, ' ') + "4800000.000000", ":xDelta" + std::string(18, ' ') + "1000.000000"})
    EXPECT_TRUE(has_line(back, line)) << line << "\n" << back;
  const auto frames = test::read_all_frames(dir / "back.r2c");
  ASSERT_EQ(frames.size(), 2u);
  // The second frame of utm_r2c, stamped 2018/07/01 00:00.
  EXPECT_EQ(frames[1].stamp, (FrameStamp{2018, 7, 1, 0}));
  // Rows come back in the file's order, and 999.99 stays a value, not a missing one.
  EXPECT_EQ(frames[1].values, (std::vector<float>{0, 0, 0, 0, 12.5f, 999.99f}));
}

// A product written by ncgen from CDL: latitude north to south, metres, a fill value and
// a NaN. The expected r2c was checked by hand: rows from south to north, mm, missing 0.
TEST(convert_tool, product_from_ncgen_converts_to_the_expected_r2c) {
  test::TempDir dir;
  const std::string cdl = (fixtures / "product_m_descending.cdl").string();
  // -4 makes ncgen write netCDF-4.
  ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o product.nc '" + cdl + "'").exit_status, 0);

  const auto result = run_command(dir.path(), convert_command("product.nc product.r2c"));
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The whole of standard output is compared: the summary reports two hourly frames, the 22 hours
  // of the day that have none, and the two fill or NaN values written as 0.
  EXPECT_EQ(result.out,
            "vrenk_convert: product.nc -> product.r2c: 2 frames of 4 x 3 cells from tp, 2018-01-01 01:00:00 to "
            "2018-01-01 02:00:00, 1 day with fewer than 24 hourly frames: 2018-01-01 has 2 of 24 hours: the steps "
            "ending at 2018-01-01 03:00:00 to 2018-01-02 00:00:00 are missing, values with 3 decimals in 8 columns "
            "(rounded), 2 missing values written as 0\n");
  // The rest of the file must equal the hand-checked fixture byte for byte.
  EXPECT_EQ(test::without_creation_date(dir / "product.r2c"),
            test::without_creation_date(fixtures / "product_m_descending.r2c"));

  // --start and --end keep the stamps within them; --strict refuses the missing values.
  ASSERT_EQ(run_command(dir.path(), convert_command("--start 2018-01-01T02 product.nc second.r2c")).exit_status, 0);
  const auto second = test::read_all_frames(dir / "second.r2c");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].stamp, (FrameStamp{2018, 1, 1, 2}));
  EXPECT_EQ(second[0].values[0], 500.0f);

  const auto strict = run_command(dir.path(), convert_command("--strict product.nc strict.r2c"));
  // Exit 1, not the usage error 2: the arguments are valid, the data is refused.
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_EQ(strict.err,
            "vrenk_convert: product.nc: variable tp: time step 1 (2018-01-01 01:00:00) has 1 missing values, the "
            "first at row 2, column 3 of the file: expected none with --strict\n");
  // On failure neither the output nor its .partial file is left behind.
  EXPECT_FALSE(fs::exists(dir / "strict.r2c"));
  EXPECT_FALSE(fs::exists(dir / "strict.r2c.partial"));
  EXPECT_FALSE(fs::exists(dir / "strict.r2c.partial.partial"));  // one rename into place, not two stacked
}

// A small NetCDF file from CDL with one thing changed per case.
struct ProductCase {
  // Shown in SCOPED_TRACE to tell the cases apart.
  std::string name;
  std::string units = "mm";
  // Evenly spaced by 0.25 degrees, so the default grid is regular.
  std::string lon = "-80, -79.75, -79.5, -79.25";
  // Used both as the dimension and as the coordinate variable of the rows, so a case can rename
  // them together.
  std::string lat_name = "lat";
  std::string lat_attributes = "lat:units = \"degrees_north\" ;";
  std::string lon_attributes = "lon:units = \"degrees_east\" ;";
  std::string time_attributes = "time:units = \"hours since 2018-01-01\" ;";
  std::string extra_variables;
  std::string extra_attributes;
  std::string type = "float";
  // Equal to the last value of pr, so the last cell of frame 2 is missing.
  std::string fill = "-1.f";
  std::string args;
  // Refusal is the default; a case that expects a conversion sets 0 and a factor.
  int exit_status = 1;
  std::string message;  // the whole of standard error
  float factor = 1;     // converted: raw value times this gives the r2c value
};

// Two times of two rows of four columns give 16 values: frame 1 holds 1 to 8, and frame 2 holds 1
// to 7, then -1, the fill value.
std::string product_cdl(const ProductCase& c) {
  return "netcdf p {\n"
         "dimensions: time = UNLIMITED ; " +
         c.lat_name +
         " = 2 ; lon = 4 ;\n"
         "variables:\n"
         "  double time(time) ; " +
         c.time_attributes +
         "\n"
         "  double " +
         c.lat_name + "(" + c.lat_name + ") ; " + c.lat_attributes +
         "\n"
         "  double lon(lon) ; " +
         c.lon_attributes + "\n" + c.extra_variables + "  " + c.type + " pr(time, " + c.lat_name +
         ", lon) ; pr:units = \"" + c.units + "\" ; pr:_FillValue = " + c.fill + " ; " + c.extra_attributes +
         "\n"
         "data:\n"
         "  time = 1, 2 ;\n"
         "  " +
         c.lat_name +
         " = 43, 44 ;\n"
         "  lon = " +
         c.lon +
         " ;\n"
         "  pr = 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, -1 ;\n"
         "}\n";
}

TEST(convert_tool, netcdf_inputs_refused_or_converted) {
  // Starts from the defaults, which describe a valid product in mm, and applies one case's change.
  const auto with = [](std::string name, auto change) {
    ProductCase c;
    c.name = std::move(name);
    change(c);
    return c;
  };
  const ProductCase cases[] = {
      with("unknown unit",
           [](ProductCase& c) {
             // Centimetres are not among the accepted units, so this is refused.
             c.units = "cm";
             c.message =
                 "vrenk_convert: p.nc: variable pr: unit \"cm\" is not a precipitation amount: expected mm, m or "
                 "kg m-2 (or a rate per second or hour), or give --scale FACTOR\n";
           }),
      with("unknown unit with --scale",
           [](ProductCase& c) {
             c.units = "cm";
             c.args = "--scale 10";
             c.exit_status = 0;
             // --scale 10 turns each raw value into ten times as many mm.
             c.factor = 10;
           }),
      with("rate per second",
           [](ProductCase& c) {
             c.units = "kg m-2 s-1";
             c.exit_status = 0;
             // One kg m-2 of water is 1 mm, and a rate per second over an hour gives 3600 times
             // the value.
             c.factor = 3600;
           }),
      with("packed short values",
           [](ProductCase& c) {
             c.type = "short";
             c.fill = "-1s";
             c.units = "m";
             c.extra_attributes = "pr:scale_factor = 0.0005 ; pr:add_offset = 0. ;";
             c.exit_status = 0;
             // A raw value n is n x 0.0005 m = n x 0.5 mm; the fill -1s is compared with the raw
             // short, before the scale is applied.
             c.factor = 0.5f;
           }),
      with("two variables",
           [](ProductCase& c) {
             c.extra_variables = "  float evap(time, lat, lon) ;\n";
             // The two three-dimensional variables are listed in name order.
             c.message = "vrenk_convert: p.nc: several three-dimensional variables (evap, pr): choose one with --var\n";
           }),
      with("two variables, one chosen",
           [](ProductCase& c) {
             c.extra_variables = "  float evap(time, lat, lon) ;\n";
             c.units = "kg m-2 s-1";
             c.args = "--var pr";
             c.exit_status = 0;
             // --var picks pr, and evap is not read.
             c.factor = 3600;
           }),
      with("irregular grid",
           [](ProductCase& c) {
             // The spacings are 0.25, 0.25 and 0.5, with mean (-79 - -80) / 3 = 0.333; the last is
             // 0.167 away, beyond the 0.000333 allowed, one thousandth of the mean.
             c.lon = "-80, -79.75, -79.5, -79";
             c.message =
                 "vrenk_convert: p.nc: variable pr: coordinate lon is not regular: the spacing between values 3 "
                 "and 4 is 0.5, 0.167 away from the mean spacing 0.333333333 (allowed 0.000333): expected a "
                 "regular grid\n";
           }),
      with("missing value with --strict",
           [](ProductCase& c) {
             c.args = "--strict";
             c.message =
                 "vrenk_convert: p.nc: variable pr: time step 2 (2018-01-01 02:00:00) has 1 missing values, the "
                 "first at row 2, column 4 of the file: expected none with --strict\n";
           }),
      with("unknown projection",
           [](ProductCase& c) {
             c.lat_name = "y";
             c.lat_attributes = "y:standard_name = \"projection_y_coordinate\" ; y:units = \"m\" ;";
             c.lon_attributes = "lon:standard_name = \"projection_x_coordinate\" ; lon:units = \"m\" ;";
             // A grid mapping whose name the converter cannot write as r2c.
             c.extra_variables = "  int lcc ; lcc:grid_mapping_name = \"lambert_conformal_conic\" ;\n";
             c.extra_attributes = "pr:grid_mapping = \"lcc\" ;";
             c.message =
                 "vrenk_convert: p.nc: variable pr: projection \"lambert_conformal_conic\" cannot be written as "
                 "r2c: expected latitude_longitude or transverse_mercator (UTM); put it onto the model's grid with "
                 "CDO first (vrenk_convert --cdo-grid basin/GRID.pdl > model.grid; cdo remapcon,model.grid p.nc "
                 "remapped.nc) and convert remapped.nc\n";
           }),
      with("projected grid without mapping",
           [](ProductCase& c) {
             c.lat_name = "y";
             c.lat_attributes = "y:standard_name = \"projection_y_coordinate\" ;";
             c.lon_attributes = "lon:standard_name = \"projection_x_coordinate\" ;";
             // The same x/y standard names with no grid_mapping, so nothing tells the projection.
             c.message =
                 "vrenk_convert: p.nc: variable pr: projected x/y coordinates without a grid_mapping: the "
                 "projection is unknown; expected a transverse_mercator (UTM) grid mapping or latitude/longitude "
                 "coordinates; put it onto the model's grid with CDO first (vrenk_convert --cdo-grid "
                 "basin/GRID.pdl > model.grid; cdo remapcon,model.grid p.nc remapped.nc) and convert remapped.nc\n";
           }),
      with("other calendar",
           [](ProductCase& c) {
             // A calendar outside those the converter accepts.
             c.time_attributes = "time:units = \"hours since 2018-01-01\" ; time:calendar = \"noleap\" ;";
             c.message =
                 "vrenk_convert: p.nc: time coordinate time: calendar \"noleap\": expected standard, gregorian, "
                 "proleptic_gregorian or julian\n";
           }),
      with("time not on whole hours",
           [](ProductCase& c) {
             // Minutes since 00:30 put the two values at 00:31 and 00:32, inside the hour ending
             // 01:00, which has only those 2 of its 60 one-minute steps.
             c.time_attributes = "time:units = \"minutes since 2018-01-01 00:30\" ;";
             c.message =
                 "vrenk_convert: p.nc: time coordinate time: the hour ending at 2018-01-01 01:00:00 has 2 of its "
                 "60 steps of 1 minute (the first missing covers 2018-01-01 00:00:00 to 2018-01-01 00:01:00): "
                 "expected every part of each hour (convert the hours around it with --start and --end)\n";
           }),
  };
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so no file from an earlier case can be seen.
    test::TempDir dir;
    dir.write("p.cdl", product_cdl(c));
    ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o p.nc p.cdl").exit_status, 0);
    // Two hours cannot show whether the values are amounts or running totals: the option says it.
    const auto result = run_command(dir.path(), convert_command("--not-accumulated " + c.args + " p.nc out.r2c"));
    EXPECT_EQ(result.exit_status, c.exit_status) << result.err;
    if (c.exit_status != 0) {
      // For a refusal the whole of standard error is compared, not just its first line.
      EXPECT_EQ(result.err, c.message);
      EXPECT_FALSE(fs::exists(dir / "out.r2c"));
      EXPECT_FALSE(fs::exists(dir / "out.r2c.partial"));
      continue;
    }
    const auto frames = test::read_all_frames(dir / "out.r2c");
    ASSERT_EQ(frames.size(), 2u);
    // Index 0 is the first value of frame 1, raw 1; index 6 in frame 2 is raw 7; both scaled by
    // the case's factor.
    EXPECT_EQ(frames[0].values[0], 1 * c.factor);
    EXPECT_EQ(frames[1].values[6], 7 * c.factor);
    // Index 7 holds the fill value -1, written as 0.
    EXPECT_EQ(frames[1].values[7], 0.0f);  // missing
  }
}

// Rows of 32-bit reals are converted four values at a time, the rest one by one: among
// either, a negative zero is written as 0 (as the sum with the offset makes it) and the
// fill value is missing, in millimetres as stored and in metres scaled.
TEST(convert_tool, negative_zero_and_fill_anywhere_in_a_row) {
  test::TempDir dir;
  // mm is written as stored; m is multiplied by 1000, so both paths are checked.
  for (const std::string units : {"mm", "m"}) {
    SCOPED_TRACE(units);
    dir.write("z.cdl",
              "netcdf z {\ndimensions: time = UNLIMITED ; lat = 2 ; lon = 5 ;\nvariables:\n"
              "  double time(time) ; time:units = \"hours since 2018-01-01\" ;\n"
              "  double lat(lat) ; lat:units = \"degrees_north\" ;\n"
              "  double lon(lon) ; lon:units = \"degrees_east\" ;\n"
              "  float pr(time, lat, lon) ; pr:units = \"" +
                  units +
                  "\" ; pr:_FillValue = -1.f ;\n"
                  "data:\n  time = 1 ;\n  lat = 43, 44 ;\n  lon = 1, 2, 3, 4, 5 ;\n"
                  "  pr = -0.0, 0, -1, 0.5, -0.0, 0.25, -0.0, -0.0, -0.0, -1 ;\n}\n");
    ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o z.nc z.cdl").exit_status, 0);
    const auto result = run_command(dir.path(), convert_command("--not-accumulated z.nc z.r2c"));
    ASSERT_EQ(result.exit_status, 0) << result.err;
    // The two -1 fill values.
    EXPECT_NE(result.out.find(", 2 missing values written as 0"), std::string::npos) << result.out;
    const std::string text = test::read_file(dir / "z.r2c");
    // The search starts at the first frame, so the header's text plays no part.
    const std::string frame = text.substr(text.find(":Frame"));
    EXPECT_EQ(frame.find("-0"), std::string::npos) << frame;
    const float k = units == "m" ? 1000.0f : 1.0f;
    const auto frames = test::read_all_frames(dir / "z.r2c");
    ASSERT_EQ(frames.size(), 1u);
    // Every -0.0 comes back as 0, each fill as 0, and 0.5 and 0.25 scaled by k.
    EXPECT_EQ(frames[0].values, (std::vector<float>{0, 0, 0, 0.5f * k, 0, 0.25f * k, 0, 0, 0, 0}));
  }
}

TEST(convert_tool, r2c_inputs_refused) {
  test::TempDir dir;
  std::string cartesian = utm_r2c;
  // The first "UTM" in the text is on the :Projection line.
  cartesian.replace(cartesian.find("UTM"), 3, "Cartesian");
  dir.write("cartesian.r2c", cartesian);
  auto result = run_command(dir.path(), convert_command("cartesian.r2c out.nc"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err,
            "vrenk_convert: cartesian.r2c: projection \"Cartesian\" cannot be written as CF coordinates: expected "
            "LatLong or UTM\n");
  EXPECT_FALSE(fs::exists(dir / "out.nc"));
  EXPECT_FALSE(fs::exists(dir / "out.nc.partial"));

  std::string bad_row = utm_r2c;
  bad_row.replace(bad_row.find("2 0 0.125"), 9, "2 x 0.125");
  dir.write("bad.r2c", bad_row);
  result = run_command(dir.path(), convert_command("bad.r2c out.nc"));
  EXPECT_EQ(result.exit_status, 1);
  // The place comes from the reader's error itself: the file's line, the row and its value.
  EXPECT_EQ(result.err, "vrenk_convert: bad.r2c, line 15: row 2 of frame 1, value 2, 'x', is not a number\n");
  EXPECT_FALSE(fs::exists(dir / "out.nc"));

  // A bad header is told in the r2c library's words: the file, the line, what is wrong.
  const std::string header_end = ":endHeader\n";
  // Everything from :endHeader to the end of the file; replacing it with nothing leaves a header
  // with no end.
  const std::string frames = std::string(utm_r2c).substr(std::string(utm_r2c).find(header_end));
  struct HeaderCase {
    std::string from, to;  // the header text replaced
    std::string err;
  };
  const HeaderCase header_cases[] = {
      {":xCount 3\n", ":xCount\n", "badhdr.r2c, line 8: ':xCount' has no value"},
      {":xCount 3\n", ":xCount abc\n", "badhdr.r2c, line 8: ':xCount' has 'abc', not a whole number"},
      {":FileType r2c  ASCII", ":FileType tb0  ASCII",
       "badhdr.r2c, line 1: ':FileType' names the type 'tb0', not 'r2c'"},
      {frames, "", "badhdr.r2c ends inside its header, at line 12"},
  };
  for (const HeaderCase& c : header_cases) {
    SCOPED_TRACE(c.err);
    std::string text = utm_r2c;
    // Only the first occurrence of from is replaced.
    text.replace(text.find(c.from), c.from.size(), c.to);
    dir.write("badhdr.r2c", text);
    result = run_command(dir.path(), convert_command("badhdr.r2c out.nc"));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "vrenk_convert: " + c.err + "\n");
    EXPECT_FALSE(fs::exists(dir / "out.nc"));
  }

  // No such file in the directory.
  result = run_command(dir.path(), convert_command("missing.r2c out.nc"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "vrenk_convert: missing.r2c: cannot be opened for reading\n");
}

// r2c -> NetCDF -> r2c gives every value and stamp back, read by vrenk's own reader.
TEST(convert_tool, round_trip_of_the_example_files_is_exact) {
  test::TempDir dir;
  for (const char* name : {"daily_met", "hourly_met"}) {
    SCOPED_TRACE(name);
    const fs::path original = example / "radcl" / (std::string(name) + ".r2c");
    // --quiet drops the summary, which this test does not read.
    ASSERT_EQ(run_command(dir.path(), convert_command("--quiet '" + original.string() + "' x.nc")).exit_status, 0);
    ASSERT_EQ(run_command(dir.path(), convert_command("x.nc back.r2c")).exit_status, 0);
    const auto before = test::read_all_frames(original);
    const auto after = test::read_all_frames(dir / "back.r2c");
    ASSERT_EQ(before.size(), after.size());
    // Without this, an empty file on both sides would pass the loop unchecked.
    ASSERT_FALSE(before.empty());
    for (std::size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(before[i].stamp, after[i].stamp) << "frame " << i + 1;
      ASSERT_EQ(before[i].values, after[i].values) << "frame " << i + 1;
    }
    // The header of the copy says what the original's said, as the reader keeps it.
    const std::string back = test::read_file(dir / "back.r2c");
    // Padded to the same columns as in the UTM test: :Projection's value starts at column 20, and
    // ":xOrigin" plus 18 blanks plus "-82.000000" ends at column 36.
    for (const char* line : {":Projection         LatLong", ":Ellipsoid          WGS84",
                             ":xOrigin                  "
                             "-82.000000",
                             ":yCount                           20", ":yDelta                     0.100000"})
      EXPECT_TRUE(has_line(back, line)) << line;
    // find only checks that this text occurs somewhere, not that it is a whole line.
    EXPECT_NE(back.find(":WrittenBy                    vrenk_genproject"), std::string::npos);
  }
}

}  // namespace
}  // namespace vrenk
