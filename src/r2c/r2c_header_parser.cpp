/*
 * Applies one keyword line of an r2c header to an R2cHeader record. The keyword is matched against
 * three tables of member pointers (whole numbers, reals, texts) and then against :filetype and
 * :attributename, and the first match parses words of the value into its field. The tables hold
 * lower-case keywords, so the keyword must reach here already lower-cased. A false return means a
 * needed word is missing, or a value was refused, with the message lines for it appended to
 * `said`. A keyword matched nowhere is accepted and changes nothing.
 */
#include "r2c/r2c_header_parser.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/free_line.hpp"
#include "common/text.hpp"
#include "common/free_format.hpp"

namespace vrenk {

namespace {

struct IntegerField {
  std::string_view keyword;
  std::int32_t R2cHeader::*field;
};
struct RealField {
  std::string_view keyword;
  float R2cHeader::*field;
  // Null for angle and unitconversion, which are kept in 32 bits only.
  double R2cHeader::Exact::*exact;  // the same value in 64 bits, or none
};
struct TextField {
  std::string_view keyword;
  std::string R2cHeader::*field;
  std::size_t length;
};

constexpr IntegerField integer_fields[] = {
    {":xcount", &R2cHeader::xcount},
    {":ycount", &R2cHeader::ycount},
    {":zone", &R2cHeader::zone},
};
// The origin and the cell size also store their 64-bit value in header.exact.
constexpr RealField real_fields[] = {
    {":xdelta", &R2cHeader::xdelta, &R2cHeader::Exact::xdelta},
    {":ydelta", &R2cHeader::ydelta, &R2cHeader::Exact::ydelta},
    {":xorigin", &R2cHeader::xorigin, &R2cHeader::Exact::xorigin},
    {":yorigin", &R2cHeader::yorigin, &R2cHeader::Exact::yorigin},
    {":angle", &R2cHeader::angle, nullptr},
    {":unitconversion", &R2cHeader::unitconversion, nullptr},
};
constexpr TextField text_fields[] = {
    {":surveydate", &R2cHeader::surveydate, R2cHeader::text_length},
    {":surveytime", &R2cHeader::surveytime, R2cHeader::text_length},
    {":application", &R2cHeader::application, R2cHeader::text_length},
    {":writtenby", &R2cHeader::writtenby, R2cHeader::text_length},
    {":creationdate", &R2cHeader::creationdate, R2cHeader::text_length},
    {":datatype", &R2cHeader::datatype, R2cHeader::text_length},
    {":version", &R2cHeader::version, R2cHeader::version_length},
    {":name", &R2cHeader::name, R2cHeader::name_length},
    {":projection", &R2cHeader::projection, R2cHeader::projection_length},
    {":ellipsoid", &R2cHeader::ellipsoid, R2cHeader::projection_length},
};

// Returns false without a message when the value has no first or no second word; only a wrong type
// or format adds lines to `said`.
bool parse_file_type(std::string_view value, R2cHeader& header, std::vector<std::string>& said) {
  std::string word;
  std::string rest;
  if (next_token(value, word, rest) == 0) return false;
  header.filetype = read_text(word, R2cHeader::filetype_length);
  // The file type word is compared as written: "R2C" is not an r2c file.
  if (header.filetype != "r2c") {
    said.emplace_back("ERROR in file: ");
    said.push_back(free_line("Expected: r2c Found: ", header.filetype));
    return false;
  }
  std::string format;
  std::string after;
  if (next_token(rest, format, after) == 0) return false;
  // The format word is lower-cased before the comparison, so "ASCII" and "Binary" are accepted,
  // unlike the file type.
  std::string format_word = read_text(format, keyword_capacity);
  lower_case(format_word);
  if (format_word == "ascii") {
    header.fileformat = 0;
  } else if (format_word == "binary") {
    header.fileformat = 1;
  } else {
    said.emplace_back(" Stopped: invalid file format");
    return false;
  }
  return true;
}

bool parse_attribute(std::string_view value, R2cHeader& header, const LineSource& source,
                     std::vector<std::string>& said, const R2cWarning& warning) {
  // Once 1000 attributes are kept, each further line only raises attributes_dropped; the
  // post-increment compares the old count, so the warning is given at the first drop only, and
  // reading goes on.
  if (header.attributes.size() >= R2cHeader::max_attributes) {
    // The list has a fixed room; one warning tells that the rest is not kept.
    if (header.attributes_dropped++ == 0 && warning)
      warning("WARNING: more than 1000 :AttributeName lines in " + std::string(source.file) +
              "; the extra ones are ignored");
    return true;
  }
  std::string word;
  std::string rest;
  if (next_token(value, word, rest) == 0) return false;
  // The number word is checked before integer_value sees it, so a refused word adds a message to
  // `said` and returns false.
  if (!is_number(word)) {
    said.push_back("Read '" + std::string(trim_right(word)) + "' but expected a number");
    return false;
  }
  const std::int32_t number = integer_value(source, word);
  std::string name;
  std::string after;
  if (next_token(rest, name, after) == 0) return false;
  header.attributes.push_back({read_text(name, R2cHeader::attribute_name_length), number});
  // attribute_count grows only with a kept attribute, so it stays equal to the size of the list.
  ++header.attribute_count;
  return true;
}

}  // namespace

// A missing first word returns false for a table keyword; integer_value and real_value take the
// word as found.
bool parse_header_keyword(const KeywordLine& keyword_line, R2cHeader& header, const LineSource& source,
                          std::vector<std::string>& said, const R2cWarning& warning) {
  const std::string& keyword = keyword_line.keyword;
  const std::string& value = keyword_line.value;
  std::string token;
  std::string rest;
  for (const IntegerField& f : integer_fields) {
    if (keyword != f.keyword) continue;
    if (next_token(value, token, rest) == 0) return false;
    header.*f.field = integer_value(source, token);
    return true;
  }
  for (const RealField& f : real_fields) {
    if (keyword != f.keyword) continue;
    if (next_token(value, token, rest) == 0) return false;
    header.*f.field = real_value(source, token);
    if (f.exact != nullptr) header.exact.*f.exact = *read_double(token);  // the same number, checked above
    return true;
  }
  for (const TextField& f : text_fields) {
    if (keyword != f.keyword) continue;
    if (next_token(value, token, rest) == 0) return false;
    header.*f.field = read_text(token, f.length);
    return true;
  }
  if (keyword == ":filetype") return parse_file_type(value, header, said);
  if (keyword == ":attributename") return parse_attribute(value, header, source, said, warning);
  return true;  // ":endheader" and keywords of other applications
}

}  // namespace vrenk
