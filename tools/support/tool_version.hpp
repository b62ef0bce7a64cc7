#pragma once
// The project's version, which every tool prints for --version.
namespace vrenk::tools {

inline constexpr const char* version = VRENK_VERSION;

}  // namespace vrenk::tools
