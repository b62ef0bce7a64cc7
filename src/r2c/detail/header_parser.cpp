/*
 * Fills a Header from one keyword line per call: the keyword is compared with lower-case names,
 * first in three tables mapping them to Header members, then for unit conversion, file type,
 * attribute names and source file; any other keyword but :weight is kept as it stands. Most values
 * are the first word after the keyword, and a missing word throws missing_value. A repeated scalar
 * keyword overwrites the earlier value, while attributes and kept keywords append in call order.
 */
#include "r2c/detail/header_parser.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/free_format.hpp"
#include "common/text.hpp"

namespace vrenk::r2c::detail {

namespace {

constexpr std::size_t filetype_length = 8;
constexpr std::size_t text_length = 32;  // application .. datatype, survey date and time
constexpr std::size_t version_length = 16;
constexpr std::size_t name_length = 64;
constexpr std::size_t projection_length = 12;  // projection and ellipsoid
constexpr std::size_t attribute_name_length = 64;
constexpr std::size_t sourcefile_length = 256;

// A table row is a lower-case keyword and the Header member it sets, so one loop per value type
// covers all keywords of that type.
struct IntegerField {
  std::string_view keyword;
  std::int32_t Header::*field;
};
struct RealField {
  std::string_view keyword;
  Number Header::*field;
};
struct TextField {
  std::string_view keyword;
  std::string Header::*field;
  std::size_t length;
};

constexpr IntegerField integer_fields[] = {
    {":xcount", &Header::xcount},
    {":ycount", &Header::ycount},
    {":zone", &Header::zone},
};
constexpr RealField real_fields[] = {
    {":xdelta", &Header::xdelta},   {":ydelta", &Header::ydelta}, {":xorigin", &Header::xorigin},
    {":yorigin", &Header::yorigin}, {":angle", &Header::angle},
};
constexpr TextField text_fields[] = {
    {":surveydate", &Header::surveydate, text_length},       {":surveytime", &Header::surveytime, text_length},
    {":application", &Header::application, text_length},     {":writtenby", &Header::writtenby, text_length},
    {":creationdate", &Header::creationdate, text_length},   {":datatype", &Header::datatype, text_length},
    {":version", &Header::version, version_length},          {":name", &Header::name, name_length},
    {":projection", &Header::projection, projection_length}, {":ellipsoid", &Header::ellipsoid, projection_length},
};

// The first word of a value, or the error that it is missing.
std::string first_word(std::string_view value, std::string& rest, const LineSource& source) {
  std::string word;
  if (next_token(value, word, rest) == 0) throw line_error(error::kind::missing_value, source);
  return word;
}

void parse_file_type(std::string_view value, Header& header, const LineSource& source) {
  std::string rest;
  header.filetype = read_text(first_word(value, rest, source), filetype_length);
  // The file type word is compared as written: "R2C" is not an r2c file.
  if (header.filetype != "r2c") throw line_error(error::kind::wrong_file_type, source, header.filetype);
  std::string after;
  const std::string format = read_text(first_word(rest, after, source), keyword_capacity);
  // The format word keeps its case for the error text but is compared in lower case, so "ASCII" or
  // "Binary" pass and set fileformat to 0 or 1.
  std::string format_word = format;
  lower_case(format_word);
  if (format_word == "ascii") {
    header.fileformat = 0;
  } else if (format_word == "binary") {
    header.fileformat = 1;
  } else {
    throw line_error(error::kind::bad_file_format, source, format);
  }
}

void parse_attribute(std::string_view value, Header& header, const LineSource& source, const Warning& warning) {
  // Extra lines are only counted: attributes_dropped ends at 3 for three extra lines, and only the
  // first of them calls the warning.
  if (header.attributes.size() >= Header::max_attributes) {
    // The list has a room of its own; one warning tells that the rest is not kept.
    if (header.attributes_dropped++ == 0 && warning)
      warning("WARNING: more than 1000 :AttributeName lines in " + std::string(source.file) +
              "; the extra ones are ignored");
    return;
  }
  std::string rest;
  const std::string word = first_word(value, rest, source);
  // The word is tested with is_number before conversion, so a word that is no number fails as
  // bad_attribute_number, reported without its trailing blanks.
  if (!is_number(word)) throw line_error(error::kind::bad_attribute_number, source, std::string(trim_right(word)));
  const std::int32_t number = integer_value(source, word);
  std::string after;
  const std::string name = first_word(rest, after, source);
  // Only the second word is the name: a missing one throws missing_value, and any words after it
  // are dropped.
  header.attributes.push_back({read_text(name, attribute_name_length), number});
}

// A keyword line the library has no field for, kept as it stands.
void keep_keyword(std::string_view value, Header& header, const LineSource& source) {
  // Unlike attributes, keywords beyond max_keywords are counted in keywords_dropped without any
  // warning.
  if (header.keywords.size() >= Header::max_keywords) {
    ++header.keywords_dropped;
    return;
  }
  // The keyword text comes from the raw line through written_keyword, and the value is kept whole
  // with its outer blanks trimmed, not cut to its first word.
  header.keywords.push_back({std::string(written_keyword(source.line)), std::string(trim(value))});
}

}  // namespace

void parse_header_keyword(const KeywordLine& keyword_line, Header& header, const LineSource& source,
                          const Warning& warning) {
  const std::string& keyword = keyword_line.keyword;
  const std::string& value = keyword_line.value;
  std::string rest;
  // The first table entry that matches sets its member and returns; only one word is read, so
  // ":xcount 120 cells" sets xcount to 120.
  for (const IntegerField& f : integer_fields) {
    if (keyword != f.keyword) continue;
    header.*f.field = integer_value(source, first_word(value, rest, source));
    return;
  }
  for (const RealField& f : real_fields) {
    if (keyword != f.keyword) continue;
    header.*f.field = real_value(source, first_word(value, rest, source));
    return;
  }
  for (const TextField& f : text_fields) {
    if (keyword != f.keyword) continue;
    header.*f.field = read_text(first_word(value, rest, source), f.length);
    return;
  }
  // Assigning the optional marks it present; the writer emits :UnitConversion only when it is
  // present and not zero.
  if (keyword == ":unitconversion") {
    header.unitconversion = real_value(source, first_word(value, rest, source));
  } else if (keyword == ":filetype") {
    parse_file_type(value, header, source);
  } else if (keyword == ":attributename") {
    parse_attribute(value, header, source, warning);
  } else if (keyword == ":sourcefile") {
    // The suite reads past this line: without a value it is no fault.
    std::string word;
    if (next_token(value, word, rest) != 0) header.sourcefile = read_file_name(word, sourcefile_length);
  } else if (keyword != ":weight") {  // the suite's writer writes its own ":Weight used 0"
    keep_keyword(value, header, source);
  }
}

}  // namespace vrenk::r2c::detail
