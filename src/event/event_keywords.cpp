/*
 * Maps each event-file keyword to the field of the event record it sets, and converts the first
 * value of one keyword line into that field. A constant table pairs every keyword with a value
 * kind and either a pointer to a member of `event_settings` or a file-name number.
 * `parse_event_keyword` finds the keyword by a linear scan, splits off the first token of the
 * value, converts it by kind and stores it. Faults are thrown as `event_error` and carry the file,
 * line number, keyword and line text: an unknown keyword, a value that cannot be converted, or a
 * file name too long for its slot. `is_strict_event_keyword` uses the same table to say whether a
 * keyword's value may be left out.
 */
#include "event/event_keywords.hpp"

#include <cstdint>
#include <string>

#include "common/file_paths.hpp"
#include "common/free_format.hpp"
#include "common/keyword_line.hpp"
#include "event/event_error.hpp"

namespace vrenk {

namespace {

// Picks how the value token is converted and which member of `EventKeyword` says where it goes.
enum class Field {
  real,
  integer,
  flag,
  kenue,           // sets kenueflg and ensimflg alike
  file_name,       // the name as written, directories included
  path_last_word,  // only the part after the last slash
  discard,         // accepted; the value is taken off and dropped
};

// One row of the vocabulary. Only the pointer that matches `field` is set and the others stay
// null. `number` is read only for the file-name kinds and indexes `event_settings::file_names`.
struct EventKeyword {
  std::string_view name;
  Field field;
  float event_settings::*real = nullptr;
  std::int32_t event_settings::*integer = nullptr;
  char event_settings::*flag = nullptr;
  int number = 0;  // file-name number
  bool strict = false;
};

// These builders keep each table row to one line. The designated initializers leave every pointer
// the row does not use null and `number` at 0.
constexpr EventKeyword real(std::string_view name, float event_settings::*field, bool strict = false) {
  return {.name = name, .field = Field::real, .real = field, .strict = strict};
}
constexpr EventKeyword integer(std::string_view name, std::int32_t event_settings::*field) {
  return {.name = name, .field = Field::integer, .integer = field};
}
constexpr EventKeyword flag(std::string_view name, char event_settings::*field) {
  return {.name = name, .field = Field::flag, .flag = field};
}
constexpr EventKeyword file(std::string_view name, int number, bool strict = false) {
  return {.name = name, .field = Field::file_name, .number = number, .strict = strict};
}
// Named so that a table row reads `strict` rather than a bare `true`.
constexpr bool strict = true;

using E = event_settings;

// Matching is an exact string compare against these lower-case names, and each name appears once.
// File-name numbers skip 4, 16 to 18, 22, 27, 42, 43, 61, 66 and 67, so no keyword writes those
// slots.
constexpr EventKeyword vocabulary[] = {
    real(":intsoilmoisture", &E::intsoilmoisture, strict),
    real(":rainconvfactor", &E::rainconvfactor),
    real(":eventprecipscalefactor", &E::eventprecipscalefactor),
    real(":precipscalefactor", &E::precipscalefactor),
    real(":eventsnowscalefactor", &E::eventsnowscalefactor, strict),
    real(":eventtempscalefactor", &E::eventtempscalefactor),
    real(":snowscalefactor", &E::snowscalefactor),
    real(":hoursraindata", &E::hoursraindata),
    real(":hoursflowdata", &E::hoursflowdata),
    real(":tempscalefactor", &E::tempscalefactor),
    real(":disaggregate", &E::disaggregate),

    integer(":year", &E::year),
    integer(":month", &E::month),
    integer(":day", &E::day),
    integer(":hour", &E::hour),
    integer(":deltat_report", &E::deltat_report),
    integer(":noeventstofollow", &E::noeventstofollow),
    integer(":spinupevents", &E::spinupevents),

    flag(":snwflg", &E::snwflg),
    flag(":sedflg", &E::sedflg),
    flag(":vapflg", &E::vapflg),
    flag(":smrflg", &E::smrflg),
    flag(":resinflg", &E::resinflg),
    flag(":tbcflg", &E::tbcflg),
    flag(":resumflg", &E::resumflg),
    flag(":contflg", &E::contflg),
    flag(":routeflg", &E::routeflg),
    flag(":crseflg", &E::crseflg),
    flag(":ensimflg", &E::ensimflg),
    {.name = ":kenueflg", .field = Field::kenue, .strict = strict},
    flag(":picflg", &E::picflg),
    flag(":wetflg", &E::wetflg),
    flag(":modelflg", &E::modelflg),
    flag(":shdflg", &E::shdflg),
    flag(":trcflg", &E::trcflg),
    flag(":hdrflg", &E::hdrflg),
    flag(":frcflg", &E::frcflg),
    flag(":initflg", &E::initflg),
    flag(":grdflg", &E::grdflg),
    flag(":ntrlflg", &E::ntrlflg),
    flag(":nudgeflg", &E::nudgeflg),
    flag(":resetflg", &E::resetflg),
    flag(":lakeflg", &E::lakeflg),
    flag(":iceflg", &E::iceflg),
    flag(":icerivflg", &E::icerivflg),
    flag(":icelakeflg", &E::icelakeflg),
    flag(":divertflg", &E::divertflg),
    flag(":pafflg", &E::pafflg),
    flag(":fliflg", &E::fliflg),
    flag(":tb0flg", &E::tb0flg),
    flag(":xmlflg", &E::xmlflg),

    {.name = ":basinfilename", .field = Field::path_last_word, .number = 1},
    {.name = ":parfilename", .field = Field::path_last_word, .number = 2},
    file(":pointdatalocations", 3),
    file(":pointprecip", 5),
    file(":streamflowdatafile", 6),
    file(":reservoirreleasefile", 7),
    file(":reservoirinflowfile", 8),
    file(":radarfile", 9),
    file(":griddedrainfile", 10),
    file(":rawradarfile", 11),
    file(":clutterfile", 12),
    file(":snowcoverdepletioncurve", 13),
    file(":pointtemps", 14),
    file(":griddedtemperaturefile", 15),
    file(":griddednetradiation", 19),
    file(":pointnetradiation", 20),
    file(":griddedhumidity", 21),
    file(":griddedlongwave", 23),
    file(":griddedshortwave", 24),
    file(":griddedatmpressure", 25),
    file(":pointhumidity", 26),
    file(":pointlongwave", 28),
    file(":pointshortwave", 29),
    file(":pointatmpressure", 30),
    file(":griddedrunoff", 31),
    file(":griddedrecharge", 32),
    file(":griddedleakage", 33),
    file(":griddedsnowfile", 34),
    file(":snowcoursefile", 35),
    file(":griddedinitsnowweq", 36),
    file(":griddedinitsoilmoisture", 37),
    file(":griddedinitlzs", 38),
    file(":pointsoilmoisture", 39),
    file(":waterqualitydatafile", 40),
    file(":channelparfile", 41),
    file(":pointsnow", 44),
    file(":pointdrain", 45),
    file(":pointdsnow", 46),
    file(":griddedsnow", 47),
    file(":griddeddrain", 48),
    file(":griddeddsnow", 49),
    file(":initlakelevel", 50),
    file(":griddedevaporation", 51),
    file(":diversionflowfile", 52),
    file(":observedlakelevel", 53),
    file(":observedswe", 54, strict),
    file(":flowinit", 55),
    file(":pointwindspd", 56),
    file(":pointwinddir", 57),
    file(":griddedwindspd", 58),
    file(":griddedwinddir", 59),
    file(":climatenormalsdiff", 60, strict),
    file(":griddeddailydifference", 62, strict),
    file(":pointhourlyprecip", 63, strict),
    file(":pointdailyprecip", 64, strict),
    file(":griddedhourlyprecip", 65, strict),
    file(":griddeddailyprecip", 68, strict),

    {.name = ":griddedwind", .field = Field::discard},
    {.name = ":pointwind", .field = Field::discard},
    // The reader skips these before it gets here; known all the same.
    {.name = ":filetype", .field = Field::discard},
    {.name = ":fileversionno", .field = Field::discard},
};

// Linear scan over the whole table. A null result means unknown, and each caller decides what that
// means.
const EventKeyword* find_keyword(std::string_view keyword) {
  for (const EventKeyword& entry : vocabulary)
    if (entry.name == keyword) return &entry;
  return nullptr;
}

// The location part shared by every error this file throws.
event_error::Fields fields_of(const EventLineSource& source, std::string_view keyword) {
  event_error::Fields fields;
  fields.file = source.file;
  fields.line = source.number;
  fields.keyword = keyword;
  fields.line_text = source.line;
  return fields;
}

// Never returns, so callers can dereference the optional right after the check with no else
// branch.
[[noreturn]] void bad_value(const EventLineSource& source, std::string_view keyword, std::string_view text,
                            const char* expected) {
  event_error::Fields fields = fields_of(source, keyword);
  fields.text = text;
  fields.expected = expected;
  throw event_error(event_error::kind::bad_value, std::move(fields));
}

// A file name goes whole into a file-name slot or not at all: a cut name would open,
// or overwrite, another file than the one meant.
std::string file_name(std::string_view token, const EventLineSource& source, std::string_view keyword) {
  // The name is read against the full line capacity first, so an overlong name is caught here
  // instead of being cut short while it is read.
  std::string name = read_file_name(token, line_capacity);
  if (name.size() > file_name_capacity) bad_value(source, keyword, name, "a file name of at most 256 characters");
  return name;
}

}  // namespace

// `length` cuts `keyword` to its significant part before the lookup. An unknown keyword throws
// before its value is looked at, so an unknown keyword is a fault even when it has no value.
int parse_event_keyword(event_settings& event, std::string_view keyword, std::size_t length, std::string_view value,
                        const EventLineSource& source) {
  const std::string_view name = keyword.substr(0, length);
  const EventKeyword* entry = find_keyword(name);
  if (entry == nullptr) {
    event_error::Fields fields = fields_of(source, name);
    fields.text = name;
    throw event_error(event_error::kind::unknown_keyword, std::move(fields));
  }

  // The token is taken whole (not cut to 128 characters), so that neither a long file
  // name nor a long number is silently shortened.
  std::string token;
  std::string rest;
  // With no token, nothing is stored and the field keeps what the previous event set. Whether that
  // is a fault is decided by the caller through `is_strict_event_keyword`.
  if (split_line(value, token, rest, line_capacity, rest_capacity) == 0) return -1;

  switch (entry->field) {
    case Field::real: {
      const auto number = read_real(token);
      if (!number) bad_value(source, name, token, "a real number");
      // Stores through the pointer to member chosen by the table row.
      event.*entry->real = *number;
      break;
    }
    case Field::integer: {
      const auto number = read_integer(token);
      if (!number) bad_value(source, name, token, "an integer");
      event.*entry->integer = *number;
      break;
    }
    case Field::flag:
    case Field::kenue: {
      // The letter is stored with its case as written. Case is normalized later, when the flags
      // are derived.
      const std::string text = read_text(token, 1);
      const char letter = text.empty() ? ' ' : text[0];  // an empty text field is blank
      // One line sets both flags. Whichever of ":kenueflg" or ":ensimflg" comes later in the file
      // decides `ensimflg`.
      if (entry->field == Field::kenue) {
        event.kenueflg = letter;
        event.ensimflg = letter;
      } else {
        event.*entry->flag = letter;
      }
      break;
    }
    case Field::file_name:
      // The table number is used directly as the index, so `file_names` must have room up to slot
      // 68.
      event.file_names[static_cast<std::size_t>(entry->number)] = file_name(token, source, name);
      break;
    case Field::path_last_word: {
      std::string word;
      // Directories are dropped here. For example, "basin/x_shd.r2c" leaves "x_shd.r2c" in slot 1
      // or 2.
      last_word(token, word);
      event.file_names[static_cast<std::size_t>(entry->number)] = file_name(word, source, name);
      break;
    }
    // The token was already taken off by `split_line`. Nothing is stored, yet the call still
    // reports a stored value.
    case Field::discard:
      break;
  }
  return 1;
}

// An unknown keyword counts as not strict, so this lookup never throws.
bool is_strict_event_keyword(std::string_view keyword) {
  const EventKeyword* entry = find_keyword(keyword);
  return entry != nullptr && entry->strict;
}

}  // namespace vrenk
