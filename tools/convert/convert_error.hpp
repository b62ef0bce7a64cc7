#pragma once
// The one error type of the converter: bad input (exit status 1). The message names the
// file, the variable or the line, and what was expected.
#include <stdexcept>
#include <string>

namespace vrenk::convert {

struct ConvertError : std::runtime_error {
  explicit ConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vrenk::convert
