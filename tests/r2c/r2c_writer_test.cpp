// The r2c writer through its public face: what it writes reads back through the reader in
// every layout, the file appears under its name only when closed, and a file that cannot
// be created says why.
#include "r2c/r2c_writer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "r2c/r2c_reader.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

R2cWriterHeader header_of(std::int32_t rows, std::int32_t cols) {
  R2cWriterHeader header;
  header.writtenby = "r2c_writer_test";
  header.name = "Precipitation";
  header.projection = "UTM";
  header.ellipsoid = "GRS80";
  header.zone = 17;
  header.sourcefile = "gauges.csv";
  header.xorigin = 500000.0;
  header.yorigin = 4800000.0;
  header.xdelta = 1000.0;
  header.ydelta = 1000.0;
  header.xcount = cols;
  header.ycount = rows;
  return header;
}

// Values that every fixed-point layout with at least one decimal holds exactly, and that
// the exponent layouts hold exactly too.
float value_at(int frame, int cell) {
  return static_cast<float>((frame * 7 + cell * 3) % 40) * 0.5f - (cell % 5 == 0 ? 3.0f : 0.0f);
}

// Each layout code's frames read back as they were written (the values the layout holds,
// the stamps, the header), through the reader, on one thread and with rows formatted on two.
TEST(r2c_writer_api, every_layout_reads_back_through_the_reader) {
  constexpr std::int32_t rows = 3, cols = 4;
  const std::vector<FrameStamp> stamps = {{2018, 1, 5, 3}, {2018, 11, 15, 13}, {2020, 12, 31, 24}};
  for (std::int32_t code = 0; code <= 13; ++code) {
    const ValueLayout layout = value_layout(code);
    if (layout.notation == ValueLayout::Notation::fixed && layout.digits < 1) continue;  // no halves
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(testing::Message() << "layout " << code << (threads ? ", two threads" : ", one thread"));
      test::TempDir dir;
      const std::string path = (dir / "out.r2c").string();
      R2cWriteOptions options;
      options.layout = layout;
      options.threads = threads;
      options.parallel_block_bytes = 1;  // every frame's rows split in two
      R2cWriter writer(path, header_of(rows, cols), options);
      GridArray values;
      values.create(rows, cols);
      for (std::size_t f = 0; f < stamps.size(); ++f) {
        for (int c = 0; c < rows * cols; ++c)
          values.cells()[static_cast<std::size_t>(c)] = value_at(static_cast<int>(f), c);
        writer.write(stamps[f], FrameCells::of(values));
      }
      EXPECT_EQ(writer.frames_written(), 3);
      EXPECT_EQ(writer.overflow().count, 0);
      writer.close();

      R2cReader reader(path);
      EXPECT_EQ(reader.header().name, "Precipitation");
      EXPECT_EQ(reader.header().projection, "UTM");
      EXPECT_EQ(reader.header().zone, 17);
      EXPECT_EQ(reader.header().xcount, cols);
      EXPECT_EQ(reader.header().ycount, rows);
      EXPECT_EQ(reader.header().exact.yorigin, 4800000.0);
      ASSERT_EQ(reader.count_frames().frames, 3);
      for (std::size_t f = 0; f < stamps.size(); ++f) {
        const R2cFrame frame = reader.next();
        EXPECT_EQ(frame.stamp, stamps[f]);
        for (int c = 0; c < rows * cols; ++c)
          ASSERT_EQ(frame.values->cells()[static_cast<std::size_t>(c)], value_at(static_cast<int>(f), c))
              << "frame " << f + 1 << " cell " << c;
      }
      EXPECT_FALSE(reader.has_next());
    }
  }
}

// Geometry written with every digit reads back as the very doubles written: a fine grid's
// far cells stay where the product put them.
TEST(r2c_writer_api, exact_geometry_reads_back_as_the_same_doubles) {
  struct Case {
    double xorigin, yorigin, xdelta, ydelta;
  };
  const Case cases[] = {
      {-125.00416666666666, 24.995833333333334, 1.0 / 120, 1.0 / 120},  // AORC's 1/120 degree
      {-124.78749996666667, 25.04583333333333, 1.0 / 24, 1.0 / 24},     // gridMET's 1/24 degree
      {0.1, -0.30000000000000004, 1e-7, 123456.789},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    R2cWriterHeader header = header_of(1, 1);
    header.projection = "LatLong";
    header.xorigin = c.xorigin;
    header.yorigin = c.yorigin;
    header.xdelta = c.xdelta;
    header.ydelta = c.ydelta;
    header.exact_geometry = true;
    R2cWriter writer((dir / "g.r2c").string(), header);
    writer.close();
    R2cReader reader((dir / "g.r2c").string());
    EXPECT_EQ(reader.header().exact.xorigin, c.xorigin);
    EXPECT_EQ(reader.header().exact.yorigin, c.yorigin);
    EXPECT_EQ(reader.header().exact.xdelta, c.xdelta);
    EXPECT_EQ(reader.header().exact.ydelta, c.ydelta);
    EXPECT_EQ(reader.header().xdelta, static_cast<float>(c.xdelta));
  }
}

TEST(r2c_writer_api, the_file_gets_its_name_when_closed_and_a_dropped_one_is_kept_or_removed) {
  test::TempDir dir;
  GridArray values;
  values.create(1, 1);
  for (const auto unfinished : {ReplacedFile::Unfinished::removed, ReplacedFile::Unfinished::kept}) {
    const bool kept = unfinished == ReplacedFile::Unfinished::kept;
    SCOPED_TRACE(kept ? "kept" : "removed");
    const fs::path out = dir / (kept ? "kept.r2c" : "removed.r2c");
    test::write_file(out, "an earlier run's complete file\n");
    {
      R2cWriteOptions options;
      options.unfinished = unfinished;
      R2cWriter writer(out.string(), header_of(1, 1), options);
      writer.write(FrameStamp{2018, 1, 1, 1}, FrameCells::of(values));
      writer.flush_quietly();
      EXPECT_TRUE(fs::exists(out.string() + ".partial"));
    }  // dropped without close
    EXPECT_EQ(fs::exists(out.string() + ".partial"), kept);
    EXPECT_EQ(test::read_file(out), "an earlier run's complete file\n");
  }
  const fs::path out = dir / "complete.r2c";
  R2cWriter writer(out.string(), header_of(1, 1));
  writer.write(FrameStamp{2018, 1, 1, 1}, FrameCells::of(values));
  EXPECT_FALSE(fs::exists(out));
  writer.close();
  EXPECT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out.string() + ".partial"));
  EXPECT_NE(test::read_file(out).find(":Frame         1         1   \"2018/1/1  1:00:00.000\""), std::string::npos);
}

TEST(r2c_writer_api, a_file_that_cannot_be_created_says_why) {
  test::TempDir dir;
  try {
    R2cWriter writer((dir / "no_such_directory" / "out.r2c").string(), header_of(1, 1));
    ADD_FAILURE() << "created";
  } catch (const file_error& e) {
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_EQ(e.path, (dir / "no_such_directory" / "out.r2c.partial").string());
  }
}

}  // namespace
}  // namespace vrenk
