// The report page in real readers: xmllint parses it as XML (so every inline SVG is
// well-formed), and headless Chromium loads it, builds its charts and maps and paints
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

// A generated project whose checklist is all green, the same with its daily frames
// restamped to 12:00 (as 24-hour gauge analyses often are), whose checklist is red, and a
// tall narrow grid of many cells, whose maps draw blocks of cells at the narrowest width,
// and one whose hourly rain is lost in a disc and a wedge, filled by vrenk --fill-dry.
struct PageCase {
  const char* name;
  bool daily_at_noon;
  const char* verdict;
  const char* hyetograph;  // the first hyetograph's svg: none where no hourly frame of its days was read
  const char* grid = "--nx 30 --ny 20";
  std::vector<std::string> nothing_to_show = {};  // maps said in words: no cell above 0
  const char* losses = "";                        // vrenk_genproject's options that lose hourly rain
  const char* vrenk_arguments = "";
  bool filled = false;  // the output names a fill: its chart and map are drawn
};

// Appended to a copy of a page: Chromium lays the page out, then every text, rect, line,
// polyline and circle of every SVG is compared with its picture's box, and every text with
// the texts before it; what stands out of the picture (cut off on screen and in print) and
// texts over one another are listed in <pre id="outside">, with the count of elements
// measured.
const char* const kMeasure = R"(<script>
const outside = [];
let measured = 0;
const where = (r, box) => 'x ' + (r.left - box.left).toFixed(1) + ' to ' + (r.right - box.left).toFixed(1) + ', y ' +
                          (r.top - box.top).toFixed(1) + ' to ' + (r.bottom - box.top).toFixed(1);
for (const svg of document.querySelectorAll('svg')) {
  const box = svg.getBoundingClientRect();
  const texts = [];
  for (const e of svg.querySelectorAll('text, rect, line, polyline, circle')) {
    ++measured;
    const r = e.getBoundingClientRect();
    const name = e.tagName === 'text' ? '"' + e.textContent + '"' : e.tagName;
    if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5)
      outside.push(svg.id + ': ' + name + ' from ' + where(r, box) + ' in ' + box.width.toFixed(0) + ' x ' +
                   box.height.toFixed(0));
    if (e.tagName !== 'text') continue;
    // Glyph boxes include the font's line gap: texts overlap when their ink would, less 3 px.
    for (const [other, o] of texts)
      if (r.left < o.right - 1 && o.left < r.right - 1 && r.top < o.bottom - 3 && o.top < r.bottom - 3)
        outside.push(svg.id + ': ' + name + ' at ' + where(r, box) + ' over "' + other + '" at ' + where(o, box));
    texts.push([e.textContent, r]);
  }
}
const pre = document.createElement('pre');
pre.id = 'outside';
pre.setAttribute('data-measured', String(measured));
pre.textContent = outside.join('\n');
document.body.appendChild(pre);
</script>)";

class report_page : public ::testing::TestWithParam<PageCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::run_command("command -v " + std::string(test::kChromium) + " && command -v xmllint"), 0)
        << "chromium and xmllint are needed: run scripts/setup.sh";
    project_ = dir_ / "storms";
    ASSERT_EQ(test::run_command(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                                test::quoted(project_) + " " + GetParam().grid +
                                " --days 20 --year 2018 --month 6 --day 1 --seed 11 " + GetParam().losses),
              0);
    if (GetParam().daily_at_noon) {
      const auto daily = project_ / "radcl" / "daily_met.r2c";
      std::string text = test::read_file(daily);
      for (std::size_t at = 0; (at = text.find(" 01:00:00.000\"", at)) != std::string::npos; ++at)
        text.replace(at, 6, " 12:00");
      test::write_file(daily, text);
    }
    const auto run = test::run_program(project_, {}, {}, GetParam().vrenk_arguments);
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const auto report = test::run_report(project_, "--quiet");
    ASSERT_EQ(report.exit_status, 0) << report.err;
    page_ = project_ / "report" / "index.html";
  }

  test::TempDir dir_;
  std::filesystem::path project_;
  std::filesystem::path page_;
};

TEST_P(report_page, is_well_formed_xml_and_html_with_nothing_fetched) {
  test::expect_valid_page(page_);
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
  ASSERT_EQ(test::run_command(
                test::browser(profile.path().string(), "--dump-dom file://" + page_.string()) + " 2>/dev/null", &dom),
            0);
  // Each map is drawn, or says in words that it has nothing to show.
  const std::vector<std::string>& nothing = GetParam().nothing_to_show;
  for (const char* id :
       {"map-bias", "map-daily-total", "map-output-total", "map-undistributed", "map-removed", "map-ratio-days"}) {
    const bool drawn = std::find(nothing.begin(), nothing.end(), id) == nothing.end();
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + id + "\"";
    EXPECT_EQ(dom.find(svg) != std::string::npos, drawn) << id;
    EXPECT_EQ(dom.find(std::string("<p class=\"nothing\" id=\"") + id + "\">Nothing to show: ") != std::string::npos,
              !drawn)
        << id;
  }
  for (const char* id : {"chart-daily-totals", "chart-undistributed"}) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + id + "\"";
    EXPECT_NE(dom.find(svg), std::string::npos) << id;
  }
  // A fill's chart and map, only where the output names one.
  for (const char* id : {"chart-filled", "map-filled"}) {
    const std::string svg = std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + id + "\"";
    EXPECT_EQ(dom.find(svg) != std::string::npos, GetParam().filled) << id;
  }
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = dom.find("<polyline class=\"series\"", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 3u);  // daily gauge, hourly sum, merged output
  EXPECT_NE(dom.find("<table id=\"worst-loss\">"), std::string::npos);
  EXPECT_NE(dom.find("<p class=\"caption\" id=\"chart-removed\">No hourly rain was removed"), std::string::npos);
  const std::string hyetograph =
      std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + GetParam().hyetograph + "\"";
  EXPECT_NE(dom.find(hyetograph), std::string::npos) << GetParam().hyetograph;
  // The verdict above the checklist, and its thirteen lines.
  EXPECT_NE(dom.find(GetParam().verdict), std::string::npos) << GetParam().verdict;
  std::size_t checks = 0;
  for (std::size_t at = 0; (at = dom.find(" id=\"check-", at)) != std::string::npos; ++at) ++checks;
  EXPECT_EQ(checks, 13u);
}

// Every label, legend swatch and mark of every chart and map lies inside its picture:
// the bias map's "gauge only" and "no rain", the maps' last coordinate, the hyetograph's
// last date.
TEST_P(report_page, chromium_draws_everything_inside_its_picture) {
  std::string html = test::read_file(page_);
  const std::size_t end = html.rfind("</body>");
  ASSERT_NE(end, std::string::npos);
  html.insert(end, kMeasure);
  const auto probe = dir_ / "measured.html";
  test::write_file(probe, html);
  const test::TempDir profile;
  std::string dom;
  ASSERT_EQ(test::run_command(
                test::browser(profile.path().string(), "--window-size=1200,2600 --dump-dom file://" + probe.string()) +
                    " 2>/dev/null",
                &dom),
            0);
  const std::size_t pre = dom.find("<pre id=\"outside\" data-measured=\"");
  ASSERT_NE(pre, std::string::npos) << "the measuring script did not run";
  const std::size_t count_at = pre + std::string("<pre id=\"outside\" data-measured=\"").size();
  EXPECT_GT(std::stoi(dom.substr(count_at)), 200);
  const std::size_t text_at = dom.find('>', count_at) + 1;
  EXPECT_EQ(dom.substr(text_at, dom.find("</pre>", text_at) - text_at), "");
}

TEST_P(report_page, chromium_screenshot_is_not_blank) {
  const test::TempDir profile;
  const std::string shot = (dir_ / "page.png").string();
  ASSERT_EQ(test::run_command(test::browser(
                profile.path().string(), "--screenshot=" + shot + " --window-size=1200,2600 file://" + page_.string())),
            0);
  test::Image image;
  ASSERT_TRUE(test::read_png(shot, image));
  ASSERT_EQ(image.width, 1200u);
  std::set<std::uint32_t> colours;
  std::size_t painted = 0;
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint32_t c = test::colour_at(image, i);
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
  EXPECT_EQ(colours.count(0x41ab5du), GetParam().filled ? 1u : 0u);  // the filled bars

  // The top of the page: the verdict's background and the checklist's marks in the
  // colours of the verdict (green: #e5f5e0 and #238b45; red: #fde0dd and #cb181d).
  std::set<std::uint32_t> top;
  for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * 500; ++i) top.insert(test::colour_at(image, i));
  const bool red = GetParam().daily_at_noon;
  EXPECT_EQ(top.count(0xe5f5e0u), red ? 0u : 1u);
  EXPECT_EQ(top.count(0xfde0ddu), red ? 1u : 0u);
  EXPECT_EQ(top.count(0xcb181du), red ? 1u : 0u);
  EXPECT_EQ(top.count(0x238b45u), 1u);  // some lines are green on the red page too
}

INSTANTIATE_TEST_SUITE_P(projects, report_page,
                         ::testing::Values(PageCase{"green",
                                                    false,
                                                    ">Go: every check below is green.<",
                                                    "hyetograph-1",
                                                    "--nx 30 --ny 20",
                                                    {"map-removed", "map-ratio-days"}},
                                           // No hourly frame after the first is read: no output, no ratio.
                                           PageCase{"red",
                                                    true,
                                                    ">No-go: 3 checks failed",
                                                    "chart-undistributed",
                                                    "--nx 30 --ny 20",
                                                    {"map-output-total", "map-removed", "map-ratio-days"}},
                                           PageCase{"tall_and_narrow",
                                                    false,
                                                    ">Go: every check below is green.<",
                                                    "hyetograph-1",
                                                    "--nx 4 --ny 330",
                                                    {"map-removed", "map-ratio-days"}},
                                           // What the fill spreads below the output's 0.01 mm stays
                                           // undistributed: a cell-day of a few hundredths here.
                                           PageCase{"filled",
                                                    false,
                                                    ">Go: every check below is green.<",
                                                    "hyetograph-1",
                                                    "--nx 30 --ny 20",
                                                    {"map-removed", "map-ratio-days"},
                                                    "--blank-disc 4 --blank-wedge 60",
                                                    "--fill-dry=neighbours:3",
                                                    true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vrenk
