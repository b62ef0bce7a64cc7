// The report page in real readers: xmllint parses it as XML (so every inline SVG is
// well-formed), and headless Chromium loads it, builds its charts and maps and paints
// them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

const char* const kChromium = "chromium";

std::string browser(const std::string& profile, const std::string& what) {
  return std::string(kChromium) +
         " --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update"
         " --disable-sync --no-first-run --user-data-dir=" +
         profile + " " + what;
}

struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

bool read_png(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = png.width;
  image.height = png.height;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

std::uint32_t colour_at(const Image& image, std::size_t pixel) {
  const std::uint8_t* p = &image.rgb[pixel * 3];
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// A generated project whose checklist is all green, and the same with its daily frames
// restamped to 12:00 (as 24-hour gauge analyses often are), whose checklist is red.
struct PageCase {
  const char* name;
  bool daily_at_noon;
  const char* verdict;
  const char* hyetograph;  // the first hyetograph's svg: none where no hourly frame of its days was read
};

class report_page : public ::testing::TestWithParam<PageCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_command("command -v " + std::string(kChromium) + " && command -v xmllint"), 0)
        << "chromium and xmllint are needed: run scripts/setup.sh";
    project_ = dir_ / "storms";
    ASSERT_EQ(test::run_command(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                                test::quoted(project_) +
                                " --nx 30 --ny 20 --days 20 --year 2018 --month 6 --day 1 --seed 11"),
              0);
    if (GetParam().daily_at_noon) {
      const auto daily = project_ / "radcl" / "daily_met.r2c";
      std::string text = test::read_file(daily);
      for (std::size_t at = 0; (at = text.find(" 01:00:00.000\"", at)) != std::string::npos; ++at)
        text.replace(at, 6, " 12:00");
      test::write_file(daily, text);
    }
    const auto run = test::run_program(project_);
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const auto report = test::run_report(project_, "--quiet");
    ASSERT_EQ(report.exit_status, 0) << report.err;
    page_ = project_ / "report" / "index.html";
  }

  test::TempDir dir_;
  std::filesystem::path project_;
  std::filesystem::path page_;
};

TEST_P(report_page, is_well_formed_xml_with_nothing_fetched) {
  std::string said;
  EXPECT_EQ(test::run_command("xmllint --noout --nonet " + test::quoted(page_), &said), 0) << said;
  const std::string html = test::read_file(page_);
  for (const char* outside : {"<script", "http://", "https://", "@import", "url("}) {
    std::string text = html;
    // The XML namespaces name the vocabularies; they are not fetched.
    for (const char* ns : {"http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg"})
      for (std::size_t at; (at = text.find(ns)) != std::string::npos;) text.erase(at, std::string(ns).size());
    EXPECT_EQ(text.find(outside), std::string::npos) << outside;
  }
}

TEST_P(report_page, chromium_builds_the_charts_and_maps) {
  const test::TempDir profile;
  std::string dom;
  ASSERT_EQ(
      test::run_command(browser(profile.path().string(), "--dump-dom file://" + page_.string()) + " 2>/dev/null", &dom),
      0);
  for (const char* id : {"chart-daily-totals", "chart-undistributed", "map-daily-total", "map-output-total",
                         "map-undistributed", "map-ratio-days"}) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + id + "\"";
    EXPECT_NE(dom.find(svg), std::string::npos) << id;
  }
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = dom.find("<polyline class=\"series\"", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 3u);  // daily gauge, hourly sum, merged output
  EXPECT_NE(dom.find("<table id=\"worst-loss\">"), std::string::npos);
  EXPECT_NE(dom.find("<p class=\"caption\" id=\"chart-removed\">No hourly rain was removed"), std::string::npos);
  for (const char* id : {"map-bias", "map-removed", GetParam().hyetograph}) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + id + "\"";
    EXPECT_NE(dom.find(svg), std::string::npos) << id;
  }
  // The verdict above the checklist, and its nine lines.
  EXPECT_NE(dom.find(GetParam().verdict), std::string::npos) << GetParam().verdict;
  std::size_t checks = 0;
  for (std::size_t at = 0; (at = dom.find(" id=\"check-", at)) != std::string::npos; ++at) ++checks;
  EXPECT_EQ(checks, 9u);
}

TEST_P(report_page, chromium_screenshot_is_not_blank) {
  const test::TempDir profile;
  const std::string shot = (dir_ / "page.png").string();
  ASSERT_EQ(test::run_command(browser(profile.path().string(),
                                      "--screenshot=" + shot + " --window-size=1200,2600 file://" + page_.string())),
            0);
  Image image;
  ASSERT_TRUE(read_png(shot, image));
  ASSERT_EQ(image.width, 1200u);
  std::set<std::uint32_t> colours;
  std::size_t painted = 0;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint32_t c = colour_at(image, i);
    colours.insert(c);
    painted += c != 0xffffff;
  }
  EXPECT_GT(colours.size(), 100u);
  EXPECT_GT(painted, pixels / 10);
  // The maps' class colours are painted as they are written: most of the rain scale, and
  // the red of the undistributed bars.
  int rain_colours = 0;
  for (const std::uint32_t c : {0xdeebf7u, 0xc6dbefu, 0x9ecae1u, 0x6baed6u, 0x4292c6u, 0x2171b5u, 0x08519cu, 0x08306bu})
    rain_colours += colours.count(c) > 0;
  EXPECT_GE(rain_colours, 6);
  EXPECT_EQ(colours.count(0xcb181du), 1u);

  // The top of the page: the verdict's background and the checklist's marks in the
  // colours of the verdict (green: #e5f5e0 and #238b45; red: #fde0dd and #cb181d).
  std::set<std::uint32_t> top;
  for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * 500; ++i) top.insert(colour_at(image, i));
  const bool red = GetParam().daily_at_noon;
  EXPECT_EQ(top.count(0xe5f5e0u), red ? 0u : 1u);
  EXPECT_EQ(top.count(0xfde0ddu), red ? 1u : 0u);
  EXPECT_EQ(top.count(0xcb181du), red ? 1u : 0u);
  EXPECT_EQ(top.count(0x238b45u), 1u);  // some lines are green on the red page too
}

INSTANTIATE_TEST_SUITE_P(projects, report_page,
                         ::testing::Values(PageCase{"green", false, ">Go: every check below is green.<",
                                                    "hyetograph-1"},
                                           PageCase{"red", true, ">No-go: 3 checks failed", "chart-undistributed"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vrenk
