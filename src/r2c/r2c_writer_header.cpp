/*
 * Writes the header lines of an r2c file into an `OutputFile` in one fixed order, from the first
 * "#" line to ":endHeader". `HeaderLines` formats each kind of line (plain text, label with text,
 * integer, real, exact real) in fixed columns, and `write_r2c_header` calls it with the fixed
 * lines and the values of an `R2cWriterHeader`. The projection decides whether ":Ellipsoid" and
 * ":Zone" lines appear. `exact_geometry` chooses between six decimals and the digits that read
 * back as the same double. `comment_line` is exported so that a comment's line can be echoed
 * exactly as written.
 */
#include "r2c/r2c_writer_header.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/number_format.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

// Lengths of the blank-padded text fields; a value is written at its field's full length,
// so a 30-character field right-aligned in 40 columns starts at column 41.
constexpr std::size_t writtenby_length = 40;
constexpr std::size_t name_length = 40;
constexpr std::size_t projection_length = 10;
constexpr std::size_t ellipsoid_length = 10;
constexpr std::size_t sourcefile_length = 30;
constexpr std::size_t comment_length = 40;

// Labels are padded to 20 columns, so on integer, real and short text lines the value starts in
// column 21 when the label fits.
constexpr std::size_t label_width = 20;
constexpr std::size_t text_line_width = 40;

class HeaderLines {
 public:
  explicit HeaderLines(OutputFile& file) : file_(file) {}

  /// The text blank-padded to 40 columns.
  void text(std::string_view text) { emit(pad_right(text, text_line_width)); }

  /// Label, 10 blanks, the field (cut or padded to its length) right-aligned in 40 columns.
  void text_value(std::string_view label, std::string_view value, std::size_t field_length) {
    std::string line = pad_right(label, label_width + 10);
    // The value is padded to its field length before it is right-aligned, so it sits at the left
    // of its field: a 12-character source file name fills columns 41 to 52, and blanks run to
    // column 70.
    line += pad_left(pad_right(value, field_length).substr(0, 40), 40);
    emit(line);
  }

  /// Label and the 10-character value.
  void short_text_value(std::string_view label, std::string_view value) {
    emit(pad_right(label, label_width) + pad_right(value, 10));
  }

  void integer_value(std::string_view label, std::int64_t value) {
    std::string line = pad_right(label, label_width);
    // An integer is right-aligned in 16 columns, so it ends in column 36 after a fitting label.
    append_int(line, value, 16);
    emit(line);
  }

  void real_value(std::string_view label, double value) {
    std::string line = pad_right(label, label_width);
    append_fixed(line, value, 16, 6);
    emit(line);
  }

  /// With 6 decimals when they read back as the same double, as the suite writes them;
  /// else the shortest fixed-point text that does, right-aligned in 16 columns (wider when
  /// it needs more).
  void exact_value(std::string_view label, double value) {
    std::string six;
    append_fixed(six, value, 16, 6);
    double back = 0;
    // The padded text is trimmed because `from_chars` does not skip leading blanks.
    const std::string_view digits = trim(six);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), back);
    // For example, 25.5 gives 25.500000, which reads back as 25.5 and is kept. 0.1234567 gives
    // 0.123457, another double, so it falls through, as does text that does not parse.
    if (parsed.ec == std::errc{} && back == value) {
      emit(pad_right(label, label_width) + six);
      return;
    }
    // With `chars_format::fixed` and no precision, `to_chars` writes the shortest digits that read
    // back as the same double. Even the largest or smallest double stays under 400 characters.
    char shortest[400];
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    emit(pad_right(label, label_width) +
         pad_left(std::string_view(shortest, static_cast<std::size_t>(result.ptr - shortest)), 16));
  }

  void geometry_value(std::string_view label, double value, bool exact) {
    if (exact)
      exact_value(label, value);
    else
      real_value(label, value);
  }

  void emit(std::string_view line) { file_.line(line); }

 private:
  OutputFile& file_;
};

std::string creation_date_line(const std::tm& now) {
  char stamp[64];
  // `tm_year` counts from 1900 and `tm_mon` from 0, hence the additions.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d  %02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min);
  return pad_right(":CreationDate", label_width) + stamp;
}

std::string attribute_line(std::int32_t k) {
  std::string line = ":AttributeName";
  // For k = 1 the line reads ":AttributeName    1 Class    1".
  append_int(line, k, 5);
  line += " Class";
  append_int(line, k, 5);
  return line;
}

// The 10-character field compared with a name, blank-padded, case and all.
bool projection_is(std::string_view projection, std::string_view name) {
  // For example, "UTM" and "UTM   " match, but "utm" does not.
  return pad_right(projection, projection_length) == pad_right(name, projection_length);
}

}  // namespace

std::string comment_line(const R2cWriterHeader::Comment& comment) {
  // The text takes 40 columns, then the value follows with 7 decimals in 16 columns: 0.5 gives "
  // 0.5000000".
  std::string line = pad_right(comment.text, comment_length);
  append_fixed(line, static_cast<double>(comment.value), 16, 7);
  return line;
}

void write_r2c_header(const R2cWriterHeader& h, OutputFile& file) {
  HeaderLines out(file);

  // Among these first lines, only :WrittenBy and the creation date vary; ":Weight used" is always
  // 0.
  out.text(std::string(40, '#'));
  out.text(":FileType r2c  ASCII  EnSim 1.0");
  out.text("#");
  out.text("# DataType               2D Rect Cell");
  out.text("#");
  out.text(":Application             HYVORAND");
  out.text(":Version                 2.1.23");
  out.text_value(":WrittenBy", h.writtenby, writtenby_length);
  out.integer_value(":Weight used", 0);
  out.emit(creation_date_line(h.creation_time));
  out.text("#");
  out.text("#" + std::string(39, '-'));
  out.text("#");
  out.text_value(":Name", h.name, name_length);
  out.text("#");
  out.short_text_value(":Projection", h.projection);
  // Both tests cannot hold at once, so at most one ":Ellipsoid" line is written, and any other
  // projection gets neither it nor ":Zone".
  if (projection_is(h.projection, "LatLong")) {
    out.short_text_value(":Ellipsoid", pad_right(h.ellipsoid, ellipsoid_length));
  }
  if (projection_is(h.projection, "UTM")) {
    out.short_text_value(":Ellipsoid", pad_right(h.ellipsoid, ellipsoid_length));
    out.integer_value(":Zone", h.zone);
  }
  out.text("#");
  out.geometry_value(":xOrigin", h.xorigin, h.exact_geometry);
  out.geometry_value(":yOrigin", h.yorigin, h.exact_geometry);
  out.text("#");
  out.text_value(":SourceFile", h.sourcefile, sourcefile_length);
  out.text("#");
  // When `classes` is 0 or negative, no ":AttributeName" line is written.
  for (std::int32_t k = 1; k <= h.classes; ++k) out.emit(attribute_line(k));
  out.text("#");
  out.integer_value(":xCount", h.xcount);
  out.integer_value(":yCount", h.ycount);
  out.geometry_value(":xDelta", h.xdelta, h.exact_geometry);
  out.geometry_value(":yDelta", h.ydelta, h.exact_geometry);
  out.text("#");
  // Only a value of exactly 0 leaves the line out.
  if (h.unitconversion != 0.0f) out.real_value(":UnitConversion", static_cast<double>(h.unitconversion));
  // The keyword's value is written as given, neither padded nor cut.
  for (const R2cWriterHeader::Keyword& k : h.keywords) out.emit(pad_right(k.keyword, label_width) + k.value);
  // An empty comment list also drops the "#" line that would open the block.
  if (!h.comments.empty()) {
    out.text("#");
    for (const R2cWriterHeader::Comment& comment : h.comments) out.emit(comment_line(comment));
  }
  out.text("#");
  out.text(":endHeader");
}

}  // namespace vrenk
