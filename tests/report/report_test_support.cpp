/*
 * Runs vrenk_report and other shell commands with their output caught in throwaway files, builds
 * the headless browser's command line, reads PNG screenshots as RGB bytes, and parses the report's
 * CSV tables into rows keyed by header name. Every command goes through std::system, so callers
 * pass shell words already wrapped by quoted(). An exit status becomes -1 when the child did not
 * exit normally. read_csv and number report bad data as non-fatal gtest failures and still return
 * a usable value, so a test goes on checking the rest.
 */
#include "report/report_test_support.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "support/test_support.hpp"

namespace vrenk::test {

// Only the two quotes are added and the path's text is passed as it is, so spaces and shell
// metacharacters stay literal as long as the path holds no single quote.
std::string quoted(const std::filesystem::path& path) {
  std::string text = "'";
  text += path.string();
  text += '\'';
  return text;
}

// Standard output and standard error go to one file in a scratch directory, which is read back
// only when output is wanted; scratch and its file are removed on return.
int run_command(const std::string& command, std::string* output) {
  const TempDir scratch;
  const auto captured = scratch / "output";
  const int status = std::system((command + " > " + quoted(captured) + " 2>&1").c_str());
  if (output != nullptr) *output = read_file(captured);
  // A command ended by a signal gives -1, never a shell exit code, so it can never compare equal
  // to 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cd lets the report resolve relative paths against the project. Standard input is /dev/null,
// so any read of input meets end of file at once. Standard output and standard error are kept
// apart in the result.
ReportResult run_report(const std::filesystem::path& dir, const std::string& arguments) {
  const TempDir scratch;
  const std::string command = "cd " + quoted(dir) + " && " + quoted(VRENK_REPORT_BINARY) + " " + arguments + " > " +
                              quoted(scratch / "out") + " 2> " + quoted(scratch / "err") + " < /dev/null";
  const int status = std::system(command.c_str());
  ReportResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(scratch / "out");
  result.err = read_file(scratch / "err");
  return result;
}

const char* const kChromium = "chromium";

std::string browser(const std::string& profile, const std::string& what) {
  return std::string(kChromium) +
         " --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update"
         " --disable-sync --no-first-run --user-data-dir=" +
         profile + " " + what;
}

bool read_png(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = png.width;
  image.height = png.height;
  // The format is set before PNG_IMAGE_SIZE is taken, so the buffer is sized for three 8-bit
  // channels, width * height * 3 bytes whatever the file stores; stride 0 in the finish call means
  // packed rows.
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

// Pixels count row by row, so (x, y) is y * width + x; the caller keeps pixel below width *
// height.
std::uint32_t colour_at(const Image& image, std::size_t pixel) {
  const std::uint8_t* p = &image.rgb[pixel * 3];
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Both checks run even when the first fails, since EXPECT_EQ does not stop the test; run_command
// overwrites said, so each failure shows only its own reader's text.
void expect_valid_page(const std::filesystem::path& page) {
  std::string said;
  EXPECT_EQ(run_command("xmllint --noout --nonet " + quoted(page), &said), 0) << said;
  // Debian's python3-html5lib belongs to the system's interpreter.
  EXPECT_EQ(run_command("/usr/bin/python3 " +
                            quoted(std::filesystem::path(VRENK_SOURCE_DIR) / "tests/report/html5_errors.py") + " " +
                            quoted(page),
                        &said),
            0)
      << said;
}

namespace {

// Commas split fields with no quoting rules. getline drops a final empty field, so a trailing
// comma adds it back: "a,b," gives three fields, "a,,b" three, and an empty line none.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

}  // namespace

CsvTable read_csv(const std::filesystem::path& path) {
  CsvTable table;
  const std::vector<std::string> lines = split_lines(read_file(path));
  if (lines.empty()) {
    ADD_FAILURE() << path << " is empty";
    return table;
  }
  table.header = fields(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> values = fields(lines[i]);
    EXPECT_EQ(values.size(), table.header.size()) << path << " line " << i + 1 << ": " << lines[i];
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < values.size() && k < table.header.size(); ++k) row[table.header[k]] = values[k];
    table.lines.push_back(lines[i]);
    table.rows.push_back(std::move(row));
  }
  return table;
}

// A missing or empty field fails and gives 0. stod throws on text that does not start with a
// number. Text after a number fails the used-count check: "1.5mm" uses 3 of 5 characters.
double number(const std::map<std::string, std::string>& row, const std::string& column) {
  const auto it = row.find(column);
  if (it == row.end() || it->second.empty()) {
    ADD_FAILURE() << "no value in column " << column;
    return 0;
  }
  std::size_t used = 0;
  const double value = std::stod(it->second, &used);
  EXPECT_EQ(used, it->second.size()) << column << " = " << it->second;
  return value;
}

}  // namespace vrenk::test
