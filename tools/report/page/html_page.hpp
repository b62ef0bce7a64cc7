#pragma once
// index.html: one self-contained page (inline SVG and CSS, no script, nothing fetched)
// with the answer at the top, the day charts and the maps below, and the run's details.
// Written as well-formed XHTML so that an XML parser can check it.
#include <iosfwd>

#include "reading/season_report.hpp"

namespace vrenk::report {

void write_html_page(std::ostream& out, const SeasonReport& report);

}  // namespace vrenk::report
