#pragma once
// The r2c library: EnSim "2D Rect Cell" text grids, a header of keyword lines and a
// sequence of time-stamped frames, read and written.
//
//   auto reader = r2c::Reader::open("hourly.r2c");
//   const r2c::Header& header = reader.header();
//   while (const auto frame = reader.next()) {
//     use(frame->stamp, frame->values);  // rows x cols values, row 1 first
//   }
//
//   auto writer = r2c::Writer::create("merged.r2c", header, r2c::Layout::fixed(6, 2));
//   writer.write(stamp, values);
//   writer.close();  // the file appears under its name only now
//
// A fault of a file throws `r2c::error`: what is wrong, in which file, on which line, with
// which text. A read or a write that fails (an I/O error, a full disk) throws `file_error`
// (common/fatal.hpp). The library prints nothing; a program decides what to say.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame_stamp.hpp"
#include "common/worker_thread.hpp"
#include "common/zeroed_floats.hpp"

namespace vrenk::r2c {

namespace detail {
class ReaderState;
class WriterState;
}  // namespace detail

/// A real number of a header with the text that gives it: read from a file, the text is
/// the one found there, and a writer writes it back as it is, every digit kept.
class Number {
 public:
  Number() = default;
  /// A number to write. Without a text, it is written with 6 decimals where they give
  /// `value` back, else with the shortest digits that do.
  explicit Number(double value, std::string text = {});
  /// With `decimals` decimals in at most `width` columns, as the suite writes its real
  /// values: a number too wide for them is a field of asterisks.
  static Number fixed(double value, int decimals, int width = 16);
  /// The number a header value gives (free format: "1.5", "-.5", "2.5E1", "1D-3", up to
  /// the first blank, comma or slash); none when it is no number a 32-bit real holds.
  static std::optional<Number> parse(std::string_view text);

  /// Every digit of the text, in 64 bits.
  double value() const { return value_; }
  /// The number in 32 bits, as the suite holds header values (correctly rounded from the
  /// text, which can differ from `value()` rounded again).
  float single() const { return single_; }
  /// The digits as read or to be written; empty: chosen by the writer.
  const std::string& text() const { return text_; }

 private:
  double value_ = 0;
  float single_ = 0;
  std::string text_;
};

/// One ":AttributeName" line: its number and its name (a reader keeps the first word).
struct Attribute {
  std::string name;
  std::int32_t number = 0;
  bool operator==(const Attribute&) const = default;
};

/// A keyword line the library has no field for, kept in file order and written back.
struct Keyword {
  std::string name;   // with its ':', as written (":FillMethod")
  std::string value;  // the rest of the line, without the blanks around it
  bool operator==(const Keyword&) const = default;
};

/// A comment value line that a writer puts after the header's values: the text in 40
/// columns, the value with 7 decimals. A reader sees a comment, not a value.
struct Comment {
  std::string text;
  float value = 0;
  /// The line as written.
  std::string line() const;
};

/// The header of an r2c file, as a reader gives it and as a writer writes it.
///
/// Read: every field at its default until a keyword line sets it. A text field takes the
/// first word of its value, cut at a blank, comma or slash and to the length given below; a
/// number keeps the text it was read from. Keywords the library does not know are kept in
/// `keywords`, in order.
///
/// Written: the suite's layout of lines (its own ":FileType", ":Application", ":Version",
/// ":CreationDate" and ":Weight" lines), with `writtenby`, `name`, `projection` (LatLong
/// adds ":Ellipsoid", UTM also ":Zone"), the origin, `sourcefile`, the attributes (a
/// "Class" attribute as the suite writes it, ":AttributeName    1 Class    1"), the counts,
/// the cell size, `unitconversion` when it is given and not 0, the extra `keywords`, and
/// `comments`. `filetype`, `application`, `version`, `datatype`, `creationdate`, `angle`,
/// `surveydate` and `surveytime` are read only.
struct Header {
  static constexpr std::size_t max_attributes = 1000;  // attributes kept; more are counted
  static constexpr std::size_t max_keywords = 1000;    // unknown keywords kept; more are counted

  std::string filetype = "Unknown";  // 8 characters; "r2c" in any file read
  std::int32_t fileformat = 0;       // 0: "ascii", 1: "binary" (the data is read as text either way)
  std::string application = "Unknown", writtenby = "Unknown", creationdate = "Unknown",
              datatype = "Unknown";                             // 32 characters each (40 written for `writtenby`)
  std::string version = "Unknown";                              // 16 characters
  std::string name = "Unknown";                                 // 64 characters (40 written)
  std::string projection = "Cartesian", ellipsoid = "Unknown";  // 12 characters (10 written)
  std::int32_t zone = 0;
  std::string sourcefile;  // up to its first blank or comma; 30 characters written
  std::int32_t xcount = 0, ycount = 0;
  Number xorigin, yorigin;  // the lower-left corner of the grid
  Number xdelta, ydelta;    // the cell size
  Number angle;
  std::optional<Number> unitconversion;                        // none: no such line, which a reader takes as 1
  std::string surveydate = "Unknown", surveytime = "Unknown";  // 32 characters each
  std::vector<Attribute> attributes;
  std::int32_t attributes_dropped = 0;  // ":AttributeName" lines beyond `max_attributes`
  std::vector<Keyword> keywords;
  std::int32_t keywords_dropped = 0;  // unknown keyword lines beyond `max_keywords`
  std::vector<Comment> comments;

  /// Rows and columns of each frame: the counts, a negative one taken as 0.
  std::int32_t rows() const { return ycount > 0 ? ycount : 0; }
  std::int32_t cols() const { return xcount > 0 ? xcount : 0; }
};

/// What a ":Frame" line says: the frame number, the step number and the time stamp (year,
/// month, day and hour; minutes and seconds are not kept).
struct FrameLine {
  FrameStamp stamp;
  std::int32_t number = 0;
  std::int32_t step = 0;
  bool operator==(const FrameLine&) const = default;
};

/// Fields of asterisks in a frame: values that did not fit their field when the file was
/// written, read as NaN (with `ReadOptions::asterisks_as_nan`).
struct Asterisks {
  std::int64_t count = 0;
  std::int32_t first_row = 0;    // where the first one is: its row, from 1
  std::int64_t first_value = 0;  // ... and its value of the row, from 1
  bool operator==(const Asterisks&) const = default;
};

/// A frame as `Reader::next` hands it out. Its values belong to the reader and stay valid
/// until the reader's next call.
struct Frame {
  FrameStamp stamp;                 // from its ":Frame" line
  std::int64_t number = 0;          // in the order `next` gives them, from 1
  std::int32_t rows = 0, cols = 0;  // the header's counts (`Header::rows`, `Header::cols`)
  std::span<const float> values;    // rows x cols, row 1 first
  Asterisks asterisks;

  /// The first value of row `row` (from 1); the row's values follow.
  const float* row(std::int32_t row) const {
    return values.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols);
  }
};

/// Receives a warning about a header as it arises; the reading goes on.
using Warning = std::function<void(std::string_view line)>;

struct ReadOptions {
  /// The file's name in errors and warnings, as the caller knows it (a name from a project
  /// file); empty: the path.
  std::string name;
  /// Whether a second core reads frames ahead and counts the second half of a large file.
  /// A fault met ahead is held until its frame is asked for: a reader stops at the same
  /// frame, with the same error, whether it reads ahead or not.
  bool threads = second_core_available();
  /// Memory for the frames read ahead: as many as fit, from 2 to 26 frames.
  std::uint64_t read_ahead_bytes = std::uint64_t{24} << 20;
  /// Frames are read ahead only where it pays: frames of at least this many cells (handing
  /// a frame between threads costs about what parsing a few thousand values does: 50 x 50
  /// cells read ahead took 15 % longer than on one thread, 100 x 100 cells 13 to 24 % less),
  std::uint64_t read_ahead_min_cells = 8192;
  /// from a file that holds at least this many times the frames the ring holds (the first
  /// fill of the ring's buffers costs about what reading ahead saves on a file of a few
  /// rings: 400 x 400 cells for 4 days took 4 % longer, for 12 days 11 % less).
  std::uint64_t read_ahead_min_laps = 4;
  /// A file with at least this many bytes after its header is counted in two halves.
  std::uint64_t split_scan_bytes = std::uint64_t{8} << 20;
  /// A grid declared with more values than its file has characters cannot be read from it:
  /// such a grid is refused before its buffers are made (`error::kind::grid_beyond_file`),
  /// unless it fits within this many rows and columns (a caller that holds buffers of that
  /// size anyway).
  std::int32_t buffered_rows = 0, buffered_cols = 0;
  Warning warning;
  /// Whether a field of asterisks is read as NaN and counted with its frame, instead of
  /// being a fault of its row.
  bool asterisks_as_nan = false;
};

/// Reads an r2c file: its header when it is opened, then its frames one after the other.
///
/// The first frame is the file's first ":Frame" line wherever it stands; after a frame,
/// the next one is the next line that begins with ":Frame" in its first column. Every query
/// may be asked at any time: the frames are counted when the count or a frame is first
/// asked for. An empty file (no characters) has the default header and no frames; a file
/// that ends inside its header is a fault.
class Reader {
 public:
  /// Opens the file and reads its header.
  static Reader open(const std::string& path, ReadOptions options = {});
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) noexcept;
  ~Reader();

  /// The file's name in messages.
  const std::string& name() const;
  const Header& header() const;

  /// The ":Frame" lines of the file, wherever they stand (indented ones too, which `next`
  /// never reaches). Counted when first asked (a fault of the count throws here); reading
  /// does not change it, nor the header.
  std::int64_t frame_count() const;
  /// The last of them numbered 1, if any.
  std::optional<FrameLine> numbered_one() const;
  /// The ":Frame" line of the frame that `next` gives next; none at the end.
  std::optional<FrameLine> upcoming() const;

  /// The next frame; none at the end of the file, and on every call after it.
  std::optional<Frame> next();
  /// Passes over the next frame without reading its values.
  void skip();
  /// Makes frame `number` (in the order `next` gives them, from 1) the next one; beyond the
  /// last frame, the end.
  void seek(std::int64_t number);
  /// Frames given or passed over since the first.
  std::int64_t frames_read() const;

  /// Hands the values of the frame `next` gave last over to the caller, without a copy: they
  /// are exchanged with `cells`, which must hold exactly as many (else std::invalid_argument),
  /// and the reader fills the cells it was given with a later frame. Without such a frame
  /// (none given yet, or a `seek`/`skip` since) throws std::logic_error.
  void exchange_values(ZeroedFloats& cells);

  /// Counts the frames, makes the frame buffers and starts reading ahead, so that a lack of
  /// memory or a grid larger than its file is told now, also for a file without frames;
  /// `next` does it when it was not done (and there is a frame to read).
  void prepare();
  /// Stops reading ahead and closes the file; `next` then gives the end.
  void close() noexcept;

  // After a fault, the query or call that met it and every later one that reads throws the
  // same error again.

 private:
  explicit Reader(std::unique_ptr<detail::ReaderState> state);
  std::unique_ptr<detail::ReaderState> state_;
};

/// How each data value is written: after one blank, right-aligned in a field of `width`
/// columns; a value too wide for it, NaN or an infinity is a field of asterisks.
class Layout {
 public:
  enum class Notation { fixed, exponent };

  /// Fixed-point with `decimals` decimals (printf's "%W.Df"). Throws std::invalid_argument
  /// unless 1 <= width <= 40 and 0 <= decimals < width.
  static constexpr Layout fixed(int width, int decimals) { return Layout(Notation::fixed, width, decimals); }
  /// Mantissa first, "0.", `digits` digits, "E" and a signed exponent of two digits
  /// (0.123457E+01); a negative value that needs the room drops its leading zero
  /// (-.123457E+01). Throws std::invalid_argument unless 1 <= width <= 40 and
  /// 1 <= digits <= width.
  static constexpr Layout exponent(int width, int digits) { return Layout(Notation::exponent, width, digits); }

  Notation notation() const { return notation_; }
  int width() const { return width_; }
  int digits() const { return digits_; }  // decimals, or digits of the mantissa
  bool operator==(const Layout&) const = default;

 private:
  constexpr Layout(Notation notation, int width, int digits) : notation_(notation), width_(width), digits_(digits) {
    if (width < 1 || width > 40 || digits < 0 || digits > width || (notation == Notation::fixed && digits == width) ||
        (notation == Notation::exponent && digits < 1))
      throw std::invalid_argument("r2c::Layout: no such field");
  }
  Notation notation_;
  int width_;
  int digits_;
};

/// Data fields of one file that were written as asterisks.
struct Overflow {
  std::int64_t count = 0;
  // Where the first one is: frame number, row and value of the row, each counted from 1.
  std::int32_t frame = 0, row = 0;
  std::int64_t column = 0;
  bool operator==(const Overflow&) const = default;
};

struct WriteOptions {
  /// Whether the rows of large frames are formatted on two threads: frames of at least 8
  /// blocks, whose blocks of at least `parallel_block_bytes` characters are split in two.
  /// (Frames of 1000 x 1000 cells, 7 MB of text, were written faster so; frames of
  /// 400 x 400, 1.1 MB, slower: 8 %.) The file gets the same bytes in the same writes.
  bool threads = second_core_available();
  std::size_t parallel_block_bytes = std::size_t{256} << 10;
  /// What an output dropped before `close` leaves: nothing (false), or its ".partial" file
  /// with what was written, flushed as far as it went (a record of how far a run got).
  bool keep_unfinished = false;
  /// The ":CreationDate"; none: the local time at creation.
  std::optional<std::tm> creation_time;
  /// The rows and columns of every frame, where they are not the header's (a program that
  /// writes the grid it works on under a header that declares another one); a negative
  /// count is 0.
  std::optional<std::int32_t> rows, cols;
};

/// Writes an r2c file: its header when it is created, then its frames one after the other.
/// The file is written under its name followed by ".partial" and renamed to its name when
/// it is closed complete.
class Writer {
 public:
  /// Creates the file (under its temporary name) and writes the header. Throws `file_error`
  /// with the system's error code when it cannot be created.
  static Writer create(const std::string& path, const Header& header, Layout layout, WriteOptions options = {});
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) noexcept;
  ~Writer();

  /// Appends the next frame: its ":Frame" line (frames are numbered from 1 in the order
  /// written), its rows and ":EndFrame". `cells`: rows x cols, row 1 first, of the header
  /// (`Header::rows`, `Header::cols`) or of the options (else std::invalid_argument).
  void write(const FrameStamp& stamp, std::span<const float> cells);

  /// Flushes, closes and renames the file into place; throws `file_error` when one fails.
  void close();
  /// Writes what is buffered as far as possible, for a program that stops; never throws.
  void flush_quietly() noexcept;
  bool is_open() const;

  /// The file's name once it is closed.
  const std::string& path() const;
  const Layout& layout() const;
  const Overflow& overflow() const;
  std::int32_t frames_written() const;

 private:
  explicit Writer(std::unique_ptr<detail::WriterState> state);
  std::unique_ptr<detail::WriterState> state_;
};

/// A fault of an r2c file. `what()` tells it in the library's words ("grid.r2c, line 10:
/// ':xCount' has 'abc', not a whole number"); the fields let a caller say it its own way.
class error : public std::runtime_error {
 public:
  enum class kind {
    not_found,             // no file of that name
    cannot_open,           // it exists but is no regular file, or cannot be opened for reading
    header_ends,           // the file ends inside its header
    missing_value,         // a header keyword without the words it needs
    wrong_file_type,       // ":FileType" names another type than "r2c" (`text`: the type, 8 characters)
    bad_file_format,       // ":FileType" gives a format other than "ascii" or "binary" (`text`)
    bad_attribute_number,  // an ":AttributeName" number made of other characters than 0-9 + - . (`text`)
    bad_number,            // a header or frame line value that is no number of its type (`text`)
    bad_frame_line,        // a ":Frame" line without its number, step and time stamp
    count_failed,          // a read failed while the ":Frame" lines were counted
    grid_beyond_file,      // the header declares more values than the file has characters
    no_memory,             // the frame buffers cannot be had
    bad_row,               // a data row that cannot be read: a value that is no number, or the end of the file
  };

  struct Fields {
    kind code = kind::not_found;
    std::string file;
    std::int64_t line_number = 0;
    std::string line;
    std::string keyword;
    std::string text;
    bool whole_number = false;
    std::int64_t frame = 0;
    std::int32_t row = 0;
    std::int64_t value = 0;
    std::int64_t frames_counted = 0;
    std::uint64_t file_size = 0;
    std::int32_t rows = 0, cols = 0;
  };
  explicit error(Fields fields);

  kind code() const { return fields_.code; }
  /// The file's name as the caller gave it (`ReadOptions::name`).
  const std::string& file() const { return fields_.file; }
  /// The line of the file where the fault is, from 1; 0 where no line can be named.
  std::int64_t line_number() const { return fields_.line_number; }
  /// That line as the reader holds it: tabs as blanks and leading blanks dropped on a
  /// keyword line; for `count_failed` the last line read. Empty where there is none.
  const std::string& line() const { return fields_.line; }
  /// The keyword of that line as written (":xCount", ":Frame").
  const std::string& keyword() const { return fields_.keyword; }
  /// The offending text: the value or word, or a row's field; empty at the end of the file.
  const std::string& text() const { return fields_.text; }
  /// `bad_number`: a whole number was expected (else a real number).
  bool whole_number() const { return fields_.whole_number; }
  /// `bad_row`: the frame (in the order `next` gives them, from 1), its row and the value
  /// of that row (from 1) that could not be read.
  std::int64_t frame() const { return fields_.frame; }
  std::int32_t row() const { return fields_.row; }
  std::int64_t value() const { return fields_.value; }
  /// `count_failed`: the ":Frame" lines counted before the failure.
  std::int64_t frames_counted() const { return fields_.frames_counted; }
  /// `grid_beyond_file`: the file's size in characters.
  std::uint64_t file_size() const { return fields_.file_size; }
  /// `grid_beyond_file`, `no_memory`: the rows and columns of the header's grid.
  std::int32_t rows() const { return fields_.rows; }
  std::int32_t cols() const { return fields_.cols; }

  const Fields& fields() const { return fields_; }

 private:
  Fields fields_;
};

}  // namespace vrenk::r2c
