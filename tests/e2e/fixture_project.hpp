#pragma once
// Builders of small fixture projects for the end-to-end tests, and the comparison of
// whole output files with golden files that a person checked.
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace vrenk::test {

/// One frame of an r2c fixture: its stamp as written ("2018/01/01 01:00:00.000") and its
/// rows x columns values, row by row.
struct FixtureFrame {
  std::string stamp;
  std::vector<float> values;
};

/// A project directory with event/, debug/ and the files the event file names.
class FixtureProject {
 public:
  FixtureProject();
  const std::filesystem::path& path() const { return dir_.path(); }
  TempDir& dir() { return dir_; }

  /// Writes event/event.evt (or another event file) for a start date; `extra` lines are added.
  void write_event(int year, int month, int day, const std::string& extra = {},
                   const std::string& name = "event/event.evt");
  /// Writes basin/grid.pdl, new layout, LatLong.
  void write_pdl(int cols, int rows);
  /// Writes an r2c file with `cols` x `rows` frames, numbered 1, 2, 3, ...
  void write_r2c(const std::string& name, int cols, int rows, const std::vector<FixtureFrame>& frames);

 private:
  TempDir dir_;
};

/// The stamp of hour `hour` (0..23) of day `day` of January 2018 as written in the fixtures.
std::string january_stamp(int day, int hour);

/// The stamp of model hour `n` (from 1) of a January 2018 event that starts on day 1 at 01:00.
std::string hour_stamp(int n);

/// The fill's row of 5 cells. Day 1: cell 1 wet at hours 1 and 2 (1 mm each) with a daily
/// 4, cell 4 wet at hour 3 (2 mm) with a daily 6, a frame of zeros at hour 4; cell 2 is dry
/// with a daily 10, 1 cell from cell 1 and 2 cells from cell 4; cell 3 holds a missing code
/// (-999) in the daily frame. Day 2: frames of zeros at hours 1 to 6 only, daily 3 and 1.2
/// in cells 1 and 4 (dry). Daily values above 0: 24.2 mm.
void write_dry_row(FixtureProject& project);

/// Two chained events with their own daily files and outputs (`radcl/merged_met.r2c`,
/// `radcl/merged_2.r2c`), two cells: hourly 1 mm in cell 1 at hour 1 and a frame of zeros
/// at hour 2; cell 2 is dry, with a daily 4 (event 1) and 8 (event 2); cell 1's dailies are
/// 2 and 6.
void write_dry_chain(FixtureProject& project);

/// Compares a produced file with the golden file tests/fixtures/e2e/<case>/<name>; with
/// VRENK_UPDATE_GOLDEN=1 in the environment the golden file is written instead (for review).
/// Files compare whole (the runs fix the outputs' :CreationDate through SOURCE_DATE_EPOCH);
/// with `drop_clock_lines` the debug log's hourly clock lines are left out of the comparison.
void expect_golden(const std::string& case_name, const std::string& name, const std::filesystem::path& produced,
                   bool drop_clock_lines = false);

}  // namespace vrenk::test
