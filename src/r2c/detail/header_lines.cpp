#include "r2c/detail/header_lines.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/number_format.hpp"
#include "common/text.hpp"

namespace vrenk::r2c::detail {

namespace {

// Lengths of the blank-padded text fields; a value is written at its field's full length,
// so a 30-character field right-aligned in 40 columns starts at column 41.
constexpr std::size_t writtenby_length = 40;
constexpr std::size_t name_length = 40;
constexpr std::size_t projection_length = 10;
constexpr std::size_t ellipsoid_length = 10;
constexpr std::size_t sourcefile_length = 30;

constexpr std::size_t label_width = 20;
constexpr std::size_t text_line_width = 40;

// Six decimals where they give the value back, as the suite writes its real values; else
// the shortest fixed-point digits that do.
std::string number_text(const Number& number) {
  if (!number.text().empty()) return number.text();
  const double value = number.value();
  std::string six;
  append_fixed(six, value, 16, 6);
  const std::string_view digits = trim(six);
  double back = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), back);
  if (parsed.ec == std::errc{} && back == value) return std::string(digits);
  char shortest[400];
  const auto result = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
  return std::string(shortest, static_cast<std::size_t>(result.ptr - shortest));
}

class HeaderLines {
 public:
  explicit HeaderLines(OutputFile& file) : file_(file) {}

  /// The text blank-padded to 40 columns.
  void text(std::string_view text) { emit(pad_right(text, text_line_width)); }

  /// Label, 10 blanks, the field (cut or padded to its length) right-aligned in 40 columns.
  void text_value(std::string_view label, std::string_view value, std::size_t field_length) {
    std::string line = pad_right(label, label_width + 10);
    line += pad_left(pad_right(value, field_length).substr(0, 40), 40);
    emit(line);
  }

  /// Label and the 10-character value.
  void short_text_value(std::string_view label, std::string_view value) {
    emit(pad_right(label, label_width) + pad_right(value, 10));
  }

  void integer_value(std::string_view label, std::int64_t value) {
    std::string line = pad_right(label, label_width);
    append_int(line, value, 16);
    emit(line);
  }

  /// A number with its own digits, right-aligned in 16 columns (wider when it needs more).
  void number_value(std::string_view label, const Number& value) {
    emit(pad_right(label, label_width) + pad_left(number_text(value), 16));
  }

  /// A keyword line: the keyword in 20 columns (or one blank after a longer one), the value.
  void keyword_value(const Keyword& keyword) {
    std::string line = keyword.name;
    line += keyword.name.size() < label_width ? std::string(label_width - keyword.name.size(), ' ') : " ";
    line += keyword.value;
    emit(trim_right(line));
  }

  void emit(std::string_view line) { file_.line(line); }

 private:
  OutputFile& file_;
};

std::string creation_date_line(const std::tm& now) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d  %02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min);
  return pad_right(":CreationDate", label_width) + stamp;
}

// ":AttributeName", the number in 5 columns, the name; a "Class" attribute as the suite
// writes it, with its number again ("Class    1"), which a reader gives back as "Class".
std::string attribute_line(const Attribute& attribute) {
  std::string line = ":AttributeName";
  append_int(line, attribute.number, 5);
  line += ' ';
  line += attribute.name;
  if (attribute.name == "Class") append_int(line, attribute.number, 5);
  return line;
}

// The 10-character field compared with a name, blank-padded, case and all.
bool projection_is(std::string_view projection, std::string_view name) {
  return pad_right(projection, projection_length) == pad_right(name, projection_length);
}

}  // namespace

void write_header(const Header& h, const std::tm& created, OutputFile& file) {
  HeaderLines out(file);

  out.text(std::string(40, '#'));
  out.text(":FileType r2c  ASCII  EnSim 1.0");
  out.text("#");
  out.text("# DataType               2D Rect Cell");
  out.text("#");
  out.text(":Application             HYVORAND");
  out.text(":Version                 2.1.23");
  out.text_value(":WrittenBy", h.writtenby, writtenby_length);
  out.integer_value(":Weight used", 0);
  out.emit(creation_date_line(created));
  out.text("#");
  out.text("#" + std::string(39, '-'));
  out.text("#");
  out.text_value(":Name", h.name, name_length);
  out.text("#");
  out.short_text_value(":Projection", h.projection);
  if (projection_is(h.projection, "LatLong")) {
    out.short_text_value(":Ellipsoid", pad_right(h.ellipsoid, ellipsoid_length));
  }
  if (projection_is(h.projection, "UTM")) {
    out.short_text_value(":Ellipsoid", pad_right(h.ellipsoid, ellipsoid_length));
    out.integer_value(":Zone", h.zone);
  }
  out.text("#");
  out.number_value(":xOrigin", h.xorigin);
  out.number_value(":yOrigin", h.yorigin);
  out.text("#");
  out.text_value(":SourceFile", h.sourcefile, sourcefile_length);
  out.text("#");
  for (const Attribute& attribute : h.attributes) out.emit(attribute_line(attribute));
  out.text("#");
  out.integer_value(":xCount", h.xcount);
  out.integer_value(":yCount", h.ycount);
  out.number_value(":xDelta", h.xdelta);
  out.number_value(":yDelta", h.ydelta);
  out.text("#");
  if (h.unitconversion && h.unitconversion->value() != 0) out.number_value(":UnitConversion", *h.unitconversion);
  for (const Keyword& keyword : h.keywords) out.keyword_value(keyword);
  if (!h.comments.empty()) {
    out.text("#");
    for (const Comment& comment : h.comments) out.emit(comment.line());
  }
  out.text("#");
  out.text(":endHeader");
}

}  // namespace vrenk::r2c::detail
