/*
 * Reads a project directory: first the event file event/event.evt, then the pdl header that it
 * names, which fixes the grid, then each chained event file in turn. Faults from the event and pdl
 * readers are turned into project_error. EventChain hands out events one at a time and keeps its
 * first fault, and Project::open drains the chain into a list.
 */
#include "project/project.hpp"

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/text.hpp"
#include "event/event_file.hpp"
#include "grid/clock.hpp"

namespace vrenk::project {

namespace {

constexpr const char* first_event_file = "event/event.evt";

// Both flag faults map to flags_conflict; a kind not listed here falls through to cannot_read.
project_error::kind kind_of(event_error::kind code) {
  using from = event_error::kind;
  using to = project_error::kind;
  switch (code) {
    case from::not_found:
      return to::not_found;
    case from::cannot_open:
      return to::cannot_open;
    case from::unknown_keyword:
      return to::unknown_keyword;
    case from::bad_value:
      return to::bad_value;
    case from::missing_value:
      return to::missing_value;
    case from::list_missing:
      return to::event_list_missing;
    case from::list_too_long:
      return to::event_list_too_long;
    case from::list_short:
      return to::event_list_short;
    case from::differences_missing:
      return to::differences_file_missing;
    case from::init_flag:
    case from::route_flag:
      return to::flags_conflict;
  }
  return to::cannot_read;
}

project_error::kind kind_of(const pdl_error& e) {
  using from = pdl_error::kind;
  using to = project_error::kind;
  switch (e.code()) {
    case from::not_found:
      return to::not_found;
    case from::cannot_open:
      return to::cannot_open;
    case from::bad_value:
      return to::bad_value;
    case from::ends_early:
      return to::header_ends_early;
    case from::bad_line:
      // A bad line with a negative status counts as the header ending early; any other status is a
      // bad value.
      return e.fields().status < 0 ? to::header_ends_early : to::bad_value;
    case from::bad_grid:
      return to::bad_grid;
  }
  return to::cannot_read;
}

project_error read_error(const std::string& name, const file_error& e) {
  return project_error(project_error::kind::cannot_read, name, 0, e.what(), name + ": cannot be read (" + e.what() + ")");
}

ProjectFile file_in(const std::string& dir, const std::string& name, std::int64_t line) {
  return {name, path_in(dir, name), line};
}

}  // namespace

EventChain::EventChain(std::filesystem::path dir, Options options)
    : dir_(dir.string()), options_(std::move(options)) {}

EventChain EventChain::open(const std::filesystem::path& dir, Options options) {
  EventChain chain(dir, std::move(options));
  // Event 1 must be read before the pdl header, because the pdl file is named inside it.
  chain.first_ = chain.read_event(first_event_file, 1);

  const ProjectFile& pdl = chain.first_->pdl;
  PdlHeader header;
  try {
    read_pdl_header(pdl.name, pdl.path.string(), header);
  } catch (const pdl_error& e) {
    throw project_error(kind_of(e), e.file(), e.line(), e.text(), e.what());
  } catch (const file_error& e) {
    throw read_error(pdl.name, e);
  }
  chain.grid_ = {pdl, header.layout, header.grid, header.columns, header.rows};
  return chain;
}

Event EventChain::read_event(const std::string& name, std::int32_t number) {
  const bool first = number == 1;
  EventRead read;
  try {
    // state_ is passed to every read; the record and model settings are copied from it after each
    // read.
    read_event_file({name, dir_, first}, state_, read);
  } catch (const event_error& e) {
    throw project_error(kind_of(e.code()), e.file(), e.line(), e.text(), e.what());
  } catch (const file_error& e) {
    throw read_error(name, e);
  }
  // Only the first file sets the event count and the chained names; a count of 0 leaves both as
  // they were.
  if (first && read.event_count > 0) {
    event_count_ = read.event_count;
    chained_ = read.chained;
  }
  const event_settings& record = state_.event;
  if (read.warning && options_.on_warning)
    options_.on_warning({project_warning::kind::resume_flag, name, read.line_of(":resumflg"),
                         std::string(1, shown_flag(read.warning->flag))});

  // Resolves an entry of record.file_names against the project directory, tagged with the line
  // where its keyword stood.
  const auto named = [&](int number_of_file, const char* keyword) {
    return file_in(dir_, record.file_names[static_cast<std::size_t>(number_of_file)], read.line_of(keyword));
  };
  Event event;
  event.number = number;
  event.file = file_in(dir_, name, 0);
  event.start = {read.values.year, read.values.month, read.values.day};
  event.hours = event_hours(read.values.year);
  event.hourly = named(65, ":griddedhourlyprecip");
  event.daily = named(68, ":griddeddailyprecip");
  event.output = named(10, ":griddedrainfile");
  event.pdl = named(3, ":pointdatalocations");
  // Only the first 30 characters of that name are kept.
  event.source_file = first_chars(record.file_names[5], 30);
  event.rain_conversion = read.values.rain_conversion;
  event.settings = state_.model_settings;
  event.record = record;
  return event;
}

std::optional<Event> EventChain::next() {
  // Once a read has failed, every later call throws that same error again.
  if (fault_) throw *fault_;
  if (next_number_ > event_count_) return std::nullopt;
  const std::int32_t number = next_number_++;
  // Event 1 was already read by open; next_number_ has advanced, so it is handed over only once.
  if (number == 1) return std::move(first_);
  try {
    // chained_ lists events 2 onward, so event 3 is at index 1; at() checks the index.
    return read_event(chained_.at(static_cast<std::size_t>(number - 2)), number);
  } catch (const project_error& e) {
    fault_ = e;
    throw;
  }
}

Project Project::open(const std::filesystem::path& dir, Options options) {
  EventChain chain = EventChain::open(dir, std::move(options));
  Project project;
  project.grid_ = chain.grid();
  while (std::optional<Event> event = chain.next()) project.events_.push_back(std::move(*event));
  return project;
}

}  // namespace vrenk::project
