/*
 * Reads the grid header of the pdl file named in file-name slot 3 and writes the program's console
 * and debug-log lines for it. inpgrd lets read_pdl_header fill a PdlHeader, and it holds back a
 * pdl_error or any other exception until what was read has been echoed. Keyword-layout headers are
 * echoed read by read from the line buffers kept in header.taken, and one-line headers field by
 * field. Only after that does a pdl_error stop the run through stop, or another exception get
 * rethrown; with neither, the header's column and row counts are returned.
 */
#include "grid/pdl_reader.hpp"

#include <exception>
#include <optional>
#include <string>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "grid/pdl_header.hpp"

namespace vrenk {

namespace {

// Keywords are padded to 20 columns, so every echoed value starts in column 21.
constexpr std::size_t keyword_width = 20;  // the line buffer of the reads
constexpr std::size_t value_width = 10;

// A keyword in 20 columns, the start of most echo lines.
std::string keyword_column(const std::string& keyword) { return pad_right(keyword, keyword_width); }

// The keyword column is followed by the value through append_fixed with width 12 and 3 decimals;
// origins and spacings use it.
std::string real_echo(const std::string& keyword, float value) {
  std::string echo = keyword_column(keyword);
  append_fixed(echo, value, 12, 3);
  return echo;
}

std::string integer_echo(const std::string& keyword, std::int32_t value, int width) {
  std::string echo = keyword_column(keyword);
  append_int(echo, value, width);
  return echo;
}

// The echo line of read `number` (2 to 14), whose line buffer was left as `taken`.
std::string read_echo(const PdlHeader& header, int number, const std::string& taken) {
  const GridDefinition& grid = header.grid;
  switch (number) {
    case 2:
      // Read 2 is the only free-form echo: the buffer without its trailing blanks, then the first
      // value.
      return free_line(std::string(trim_right(taken)), header.first_value);
    case 3:
      return keyword_column(taken) + pad_right(grid.projection, value_width);
    case 4:
      return keyword_column(taken) + pad_right(grid.ellipsoid, value_width);
    case 5:
      return integer_echo(taken, grid.zone, 10);
    case 7:
      return real_echo(taken, grid.xorigin);
    case 8:
      return real_echo(taken, grid.yorigin);
    case 10:
      return integer_echo(taken, grid.xcount, 12);
    case 11:
      return integer_echo(taken, grid.ycount, 12);
    case 12:
      return real_echo(taken, grid.xdelta);
    case 13:
      return real_echo(taken, grid.ydelta);
    default:  // reads 6, 9 and 14
      return keyword_column(taken);
  }
}

// `failed_read`: the read that failed, 0 when none did.
void echo_keyword_layout(Run& run, const std::string& name, const PdlHeader& header, int failed_read) {
  run.console.line(free_line("New format ", first_chars(name, 30), " pdl file found"));
  run.console.line("Please look in ???_info.txt for error hints");
  run.console.empty();
  OutputFile& debug = run.debug_log;
  debug.line(" ");
  debug.line(free_line("Echo data from    ", first_chars(name, 40)));
  debug.line(" ");
  // The entries of header.taken are the reads in order, starting at read 2, so a header that
  // failed early has fewer entries and the echo ends at the read that failed.
  int number = 2;
  for (const std::string& taken : header.taken) {
    debug.line(read_echo(header, number, taken));
    // Read 13 is the last one that carries a value, so the finished line follows it unless read 13
    // is the read that failed (failed_read 13).
    if (number == 13 && failed_read != 13) debug.line(free_line("Finished reading header ", first_chars(name, 40)));
    ++number;
  }
}

void echo_columns_layout(Run& run, const std::string& name, const PdlHeader& header) {
  OutputFile& debug = run.debug_log;
  run.console.line(free_line("New format ", name, " pdl file NOT found"));
  run.console.line("Please look in ???_info.txt for error hints");
  run.console.empty();
  debug.line("Old format found");
  debug.line("");
  if (!header.fields_read) return;

  const auto& f = header.whole;  // f[0] is field 1
  std::string echo;
  for (std::int32_t value : f) append_int(echo, value, 5);
  for (float value : header.minutes) append_fixed(echo, value, 5, 1);
  debug.line(echo);
  run.console.line(free_line("fln(3)= ", name));
  run.console.line(free_line("iostat= ", header.status));
  run.console.empty();
  // A nonzero status ends the echo after the raw fields.
  if (header.status != 0) return;

  std::string fields;
  // The first field picks the group that is shown. A positive value gives fields 1 to 5, so f[0]=4
  // echoes f[0]..f[4]; zero or a negative value gives fields 6 to 13 and the two minutes values.
  if (f[0] > 0) {
    for (std::size_t i = 0; i < 5; ++i) append_int(fields, f[i], 5);
  } else {
    for (std::size_t i = 5; i < 13; ++i) append_int(fields, f[i], 5);
    append_fixed(fields, header.minutes[0], 8, 1);
    append_fixed(fields, header.minutes[1], 8, 1);
  }
  debug.line(fields);
}

// The program's lines for a pdl header that cannot be read; stops the run.
[[noreturn]] void stop(Run& run, const std::string& name, const pdl_error& e) {
  const pdl_error::Fields& f = e.fields();
  // Each fault kind gets its own stop lines; a kind not handled here falls through to the
  // exception's own text at the end.
  switch (e.code()) {
    case pdl_error::kind::not_found:
      fatal(run.console,
            {free_line(" file ", first_chars(name, 40), " not found   ios=", f.error_code),
             "It looks like there was no kvdm.pdl file", "If you have already run kvd.exe, you need to rename",
             "new.pdl to kvdm.pdl (where kvdm = your basin nime)", "program aborted in inpgrd @40"});
    case pdl_error::kind::cannot_open:
      fatal(run.console, {" problems opening pdl file ", first_chars(name, 72), free_line(" ios=", f.error_code),
                          free_line(" filename =", first_chars(name, 40)), "program aborted in inpgrd @ 44"});
    case pdl_error::kind::bad_value:
    case pdl_error::kind::ends_early: {
      const std::string what = "Problems reading line " + std::to_string(f.message_number) + " in file: ";
      fatal(run.console, {free_line(what, name), "", "Program aborted in inpgrd @ 1356"});
    }
    case pdl_error::kind::bad_line:
      fatal(run.console,
            {free_line(" Problem reading ", name), " The above line = values found", "Program aborted in inpgrd @ 235"});
    case pdl_error::kind::bad_grid:
      fatal(run.console,
            {"ERROR in pdl file " + name + ": " + f.text, "Program aborted in inpgrd: bad grid header"});
  }
  fatal(run.console, {e.what()});
}

}  // namespace

void inpgrd(Run& run, std::int32_t& ixr, std::int32_t& iyr, std::int32_t ng) {
  const std::string& name = run.fln[3];
  OutputFile& debug = run.debug_log;

  // A fault is acted on once what was read before it is echoed.
  PdlHeader header;
  // The pdl_error is kept as a value so that its kind and fields outlive the catch; any other
  // exception is kept as a pointer so it can be rethrown.
  std::optional<pdl_error> fault;
  std::exception_ptr read_error;
  try {
    read_pdl_header(name, native_path(name), header);
  } catch (const pdl_error& e) {
    fault = e;
  } catch (...) {
    read_error = std::current_exception();
  }

  // Nothing is echoed for a stage the read did not reach: there is no "Opened" line without
  // header.opened and no layout echo without header.layout_known.
  if (header.opened) debug.line(free_line("Opened ", first_chars(name, 50)));
  if (header.layout_known) {
    run.console.empty();
    const std::string first_line = free_line("First line pdl file =  ", header.first_line);
    debug.line(first_line);
    run.console.line(first_line);
    if (header.layout == PdlHeader::Layout::keyword)
      echo_keyword_layout(run, name, header, fault ? fault->fields().read : 0);
    else
      echo_columns_layout(run, name, header);
  }
  // The keyword grid is stored before any stop, so run.pdl_grid holds what was read even when the
  // run stops on the next line; the columns layout leaves it untouched.
  if (header.layout == PdlHeader::Layout::keyword) run.pdl_grid = header.grid;
  // A pdl_error is handled before any other exception, and both wait until the echo above has been
  // written.
  if (fault) stop(run, name, *fault);
  if (read_error) std::rethrow_exception(read_error);
  // This is reached only without a fault, so the counts come from a header that was read to its
  // end.
  ixr = header.columns;
  iyr = header.rows;

  std::string counts = "iyr=";
  append_int(counts, iyr, 5);
  counts += "  ixr=";
  append_int(counts, ixr, 5);
  debug.line(counts);

  debug.line("finished reading the pdl file header");
  run.console.line("finished reading the pdl file header");
  run.console.empty();
  run.console.line(free_line("ng=", ng));

  debug.line(free_line("closed unit 33, file name:  ", first_chars(name, 30)));
  debug.line("");
  debug.line(std::string(47, '-'));
  debug.line("");
  run.console.empty();
}

}  // namespace vrenk
