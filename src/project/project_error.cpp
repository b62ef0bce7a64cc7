/*
 * Stores a project_error's kind, file, line and text beside its what() message, and words a
 * project_warning as the file, ", line N" only when the line is above 0, then its text.
 */
#include "project/project_error.hpp"

namespace vrenk::project {

project_error::project_error(kind code, std::string file, std::int64_t line, std::string text, const std::string& what)
    : std::runtime_error(what), code_(code), file_(std::move(file)), line_(line), text_(std::move(text)) {}

std::string project_warning::message() const {
  std::string where = file;
  if (line > 0) where += ", line " + std::to_string(line);
  switch (code) {
    case kind::resume_flag:
      return where + ": resumflg '" + text +
             "' in a chained event: the model's state variables are reinitialised instead of carried on";
  }
  return where + ": " + text;
}

}  // namespace vrenk::project
