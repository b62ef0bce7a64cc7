#pragma once
// The grid of a run as its pdl header defines it.
#include <cstdint>
#include <string>

namespace vrenk {

/// `pdl_grid`: the grid of the run, read from the pdl header (all zero and empty when the
/// header has the old one-line layout).
struct GridDefinition {
  std::string projection;  // up to 10 characters
  std::string ellipsoid;   // up to 10 characters
  std::int32_t zone = 0;
  float xorigin = 0, yorigin = 0;
  std::int32_t xcount = 0, ycount = 0;
  float xdelta = 0, ydelta = 0;

  bool operator==(const GridDefinition&) const = default;
};

}  // namespace vrenk
