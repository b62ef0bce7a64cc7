#pragma once
// The page's pictures of a fill of dry cell-days (`vrenk --fill-dry`): the amount filled per
// day and per cell. A project whose outputs name no fill shows neither.
#include <ostream>
#include <string>
#include <vector>

#include "figures/day_stats.hpp"
#include "reading/season_report.hpp"

namespace vrenk::report {

/// Whether an event's output names a method of the fill.
bool outputs_filled(const SeasonReport& report);

/// The bar chart of the grid-mean amount filled per day, one value per day of `dates`;
/// its id is "chart-filled" and `suffix`.
void write_fill_chart(std::ostream& out, const std::string& suffix, const std::vector<Date>& dates,
                      const std::vector<double>& filled);

/// The map of the season's amount filled per cell ("map-filled"), in a chart box of the
/// page's maps; said in words when no cell was filled.
void write_fill_map(std::ostream& out, const SeasonReport& report);

}  // namespace vrenk::report
