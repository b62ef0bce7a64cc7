#pragma once
// Running vrenk_report in the tests, and reading its tables by column name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vrenk::test {

struct ReportResult {
  int exit_status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs vrenk_report with `arguments` (shell words, already quoted) in `dir`.
ReportResult run_report(const std::filesystem::path& dir, const std::string& arguments = {});

/// Runs a shell command; returns its exit status, and its output in `output` when given.
int run_command(const std::string& command, std::string* output = nullptr);

/// A CSV table: its header and its rows, each row a map from column name to field.
struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::string> lines;  // the data lines as written
  std::vector<std::map<std::string, std::string>> rows;
};
CsvTable read_csv(const std::filesystem::path& path);

/// A field as a number (the test fails on a field that is not one).
double number(const std::map<std::string, std::string>& row, const std::string& column);

/// Checks a page the report wrote in two real readers: xmllint parses it as XML (so every
/// inline SVG is well-formed) and html5lib as a browser parses HTML (so a stray "<" in a
/// cell is an error); each reader's complaints are the failure's text.
void expect_valid_page(const std::filesystem::path& page);

/// Headless Chromium, as the tests run it: no sandbox (the tests may run as root), no
/// GPU, nothing fetched, a fresh profile in `profile`; `what` is its further arguments.
extern const char* const kChromium;
std::string browser(const std::string& profile, const std::string& what);

/// A screenshot's pixels, RGB.
struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
bool read_png(const std::string& path, Image& image);
/// The colour of pixel `pixel` (row by row), 0xRRGGBB.
std::uint32_t colour_at(const Image& image, std::size_t pixel);

/// Single-quotes a path for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace vrenk::test
