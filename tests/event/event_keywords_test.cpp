// The event-file vocabulary: every keyword reaches its own field and no other.
#include "event/event_keywords.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/keyword_line.hpp"
#include "event/event_error.hpp"

namespace vrenk {
namespace {

using E = event_settings;

// Parses one keyword line as the event reader does, as line 7 of event/event.evt.
struct Parser {
  // Splits the line with parse_keyword_line and hands keyword, length and value to
  // parse_event_keyword. It returns that call's result, which the tests expect to be 1 when a
  // value was stored and -1 when the keyword has no value. A line that fails to split records a
  // failure but is still passed on.
  int parse(std::string line) {
    KeywordLine parsed;
    if (!parse_keyword_line(line, parsed)) ADD_FAILURE() << "not a keyword line: " << line;
    const EventLineSource source{"event/event.evt", 7, line};
    return parse_event_keyword(event, parsed.keyword, parsed.keyword_length, parsed.value, source);
  }
  // The error of a line that cannot be parsed.
  event_error fault(const std::string& line) {
    // Returns the event_error the line throws. If nothing is thrown, it records a failure and
    // returns a not_found placeholder, so the caller's checks fail instead of reading an unset
    // error.
    try {
      parse(line);
    } catch (const event_error& e) {
      return e;
    }
    ADD_FAILURE() << "no error for " << line;
    return event_error(event_error::kind::not_found, {});
  }
  // Default-constructed for each Parser, so comparing it with a default record plus one change
  // shows exactly what one line wrote.
  event_settings event;
};

// A pointer to a float member lets one loop set and check any real field of event_settings.
struct RealKeyword {
  const char* keyword;
  float E::*field;
};
const RealKeyword real_keywords[] = {
    {":intsoilmoisture", &E::intsoilmoisture},
    {":rainconvfactor", &E::rainconvfactor},
    {":eventprecipscalefactor", &E::eventprecipscalefactor},
    {":precipscalefactor", &E::precipscalefactor},
    {":eventsnowscalefactor", &E::eventsnowscalefactor},
    {":eventtempscalefactor", &E::eventtempscalefactor},
    {":snowscalefactor", &E::snowscalefactor},
    {":hoursraindata", &E::hoursraindata},
    {":hoursflowdata", &E::hoursflowdata},
    {":tempscalefactor", &E::tempscalefactor},
    {":disaggregate", &E::disaggregate},
};

// Same scheme for 32-bit integer fields, which the tests fill with a negative value.
struct IntegerKeyword {
  const char* keyword;
  std::int32_t E::*field;
};
const IntegerKeyword integer_keywords[] = {
    {":year", &E::year},
    {":month", &E::month},
    {":day", &E::day},
    {":hour", &E::hour},
    {":deltat_report", &E::deltat_report},
    {":noeventstofollow", &E::noeventstofollow},
    {":spinupevents", &E::spinupevents},
};

// Same scheme for the one-character flag fields.
struct FlagKeyword {
  const char* keyword;
  char E::*field;
};
const FlagKeyword flag_keywords[] = {
    {":snwflg", &E::snwflg},       {":sedflg", &E::sedflg},       {":vapflg", &E::vapflg},
    {":smrflg", &E::smrflg},       {":resinflg", &E::resinflg},   {":tbcflg", &E::tbcflg},
    {":resumflg", &E::resumflg},   {":contflg", &E::contflg},     {":routeflg", &E::routeflg},
    {":crseflg", &E::crseflg},     {":ensimflg", &E::ensimflg},   {":picflg", &E::picflg},
    {":wetflg", &E::wetflg},       {":modelflg", &E::modelflg},   {":shdflg", &E::shdflg},
    {":trcflg", &E::trcflg},       {":hdrflg", &E::hdrflg},       {":frcflg", &E::frcflg},
    {":initflg", &E::initflg},     {":grdflg", &E::grdflg},       {":ntrlflg", &E::ntrlflg},
    {":nudgeflg", &E::nudgeflg},   {":resetflg", &E::resetflg},   {":lakeflg", &E::lakeflg},
    {":iceflg", &E::iceflg},       {":icerivflg", &E::icerivflg}, {":icelakeflg", &E::icelakeflg},
    {":divertflg", &E::divertflg}, {":pafflg", &E::pafflg},       {":fliflg", &E::fliflg},
    {":tb0flg", &E::tb0flg},       {":xmlflg", &E::xmlflg},
};

// Maps a file keyword to its slot in file_names. The slots are not contiguous: for example 4, 16
// to 18 and 66 to 67 have no keyword here.
struct FileKeyword {
  const char* keyword;
  int number;
};
const FileKeyword file_keywords[] = {
    {":basinfilename", 1},
    {":parfilename", 2},
    {":pointdatalocations", 3},
    {":pointprecip", 5},
    {":streamflowdatafile", 6},
    {":reservoirreleasefile", 7},
    {":reservoirinflowfile", 8},
    {":radarfile", 9},
    {":griddedrainfile", 10},
    {":rawradarfile", 11},
    {":clutterfile", 12},
    {":snowcoverdepletioncurve", 13},
    {":pointtemps", 14},
    {":griddedtemperaturefile", 15},
    {":griddednetradiation", 19},
    {":pointnetradiation", 20},
    {":griddedhumidity", 21},
    {":griddedlongwave", 23},
    {":griddedshortwave", 24},
    {":griddedatmpressure", 25},
    {":pointhumidity", 26},
    {":pointlongwave", 28},
    {":pointshortwave", 29},
    {":pointatmpressure", 30},
    {":griddedrunoff", 31},
    {":griddedrecharge", 32},
    {":griddedleakage", 33},
    {":griddedsnowfile", 34},
    {":snowcoursefile", 35},
    {":griddedinitsnowweq", 36},
    {":griddedinitsoilmoisture", 37},
    {":griddedinitlzs", 38},
    {":pointsoilmoisture", 39},
    {":waterqualitydatafile", 40},
    {":channelparfile", 41},
    {":pointsnow", 44},
    {":pointdrain", 45},
    {":pointdsnow", 46},
    {":griddedsnow", 47},
    {":griddeddrain", 48},
    {":griddeddsnow", 49},
    {":initlakelevel", 50},
    {":griddedevaporation", 51},
    {":diversionflowfile", 52},
    {":observedlakelevel", 53},
    {":observedswe", 54},
    {":flowinit", 55},
    {":pointwindspd", 56},
    {":pointwinddir", 57},
    {":griddedwindspd", 58},
    {":griddedwinddir", 59},
    {":climatenormalsdiff", 60},
    {":griddeddailydifference", 62},
    {":pointhourlyprecip", 63},
    {":pointdailyprecip", 64},
    {":griddedhourlyprecip", 65},
    {":griddeddailyprecip", 68},
};

// The keywords for which is_strict_event_keyword must answer true. :kenueflg is among them though
// it has no flag-table entry of its own.
const char* const strict_keywords[] = {
    ":intsoilmoisture",     ":eventsnowscalefactor",   ":kenueflg",          ":observedswe",
    ":climatenormalsdiff",  ":griddeddailydifference", ":pointhourlyprecip", ":pointdailyprecip",
    ":griddedhourlyprecip", ":griddeddailyprecip",
};

// Every keyword of the vocabulary, with a value line and the record it must give.
struct VocabularyCase {
  // The line fed to the parser.
  std::string line;
  // Applied to a default record, gives the record the parse must produce.
  std::function<void(E&)> change;
};

// Builds one case per keyword: -2.5 for reals, -7 for integers, 'q' for flags and "data/f.r2c" for
// files. These values differ from any default a field could start with.
std::vector<VocabularyCase> vocabulary_cases() {
  std::vector<VocabularyCase> cases;
  for (const RealKeyword& k : real_keywords)
    cases.push_back({std::string(k.keyword) + " -2.5", [k](E& e) { e.*k.field = -2.5f; }});
  for (const IntegerKeyword& k : integer_keywords)
    cases.push_back({std::string(k.keyword) + " -7", [k](E& e) { e.*k.field = -7; }});
  for (const FlagKeyword& k : flag_keywords)
    cases.push_back({std::string(k.keyword) + " q", [k](E& e) { e.*k.field = 'q'; }});
  // :kenueflg writes two fields, kenueflg and ensimflg, so its case sets both.
  cases.push_back({":kenueflg q", [](E& e) { e.kenueflg = e.ensimflg = 'q'; }});
  for (const FileKeyword& k : file_keywords)
    cases.push_back({std::string(k.keyword) + " data/f.r2c", [k](E& e) {
                       // Slots 1 and 2 keep only the name after the last '/', here "f.r2c"; all
                       // other slots keep the path as given.
                       e.file_names[static_cast<std::size_t>(k.number)] = k.number <= 2 ? "f.r2c" : "data/f.r2c";
                     }});
  // Keywords that are accepted, return 1 and change no field.
  for (const char* ignored : {":griddedwind", ":pointwind", ":filetype", ":fileversionno"})
    cases.push_back({std::string(ignored) + " 12.5", [](E&) {}});
  return cases;
}

// Because the whole record is compared, a keyword that also wrote some other field would fail
// here, not just one that missed its own.
TEST(parse_event_keyword, every_keyword_sets_its_own_field_only) {
  for (const VocabularyCase& c : vocabulary_cases()) {
    SCOPED_TRACE(c.line);
    Parser parser;
    EXPECT_EQ(parser.parse(c.line), 1);
    E expected;
    c.change(expected);
    EXPECT_TRUE(parser.event == expected);
  }
}

// A keyword followed only by blanks and a tab must return -1 and keep earlier values. The preset
// year and slot 10 check that an empty value does not reset a field.
TEST(parse_event_keyword, a_keyword_without_value_changes_nothing) {
  for (const VocabularyCase& c : vocabulary_cases()) {
    // The keyword is the text up to the first blank of the case line.
    const std::string keyword = c.line.substr(0, c.line.find(' '));
    SCOPED_TRACE(keyword);
    Parser parser;
    parser.event.year = 1999;
    parser.event.file_names[10] = "kept.r2c";
    const E before = parser.event;
    EXPECT_EQ(parser.parse(keyword + " \t "), -1);
    EXPECT_TRUE(parser.event == before);
  }
}

// Checks every keyword of the vocabulary against the strict list, so a keyword wrongly added to or
// dropped from the strict set shows up. ":years" checks that a near miss is not strict.
TEST(is_strict_event_keyword, exactly_the_keywords_that_need_a_value) {
  for (const VocabularyCase& c : vocabulary_cases()) {
    const std::string keyword = c.line.substr(0, c.line.find(' '));
    SCOPED_TRACE(keyword);
    bool listed = false;
    // True as soon as any strict entry matches this keyword.
    for (const char* strict : strict_keywords) listed = listed || keyword == strict;
    EXPECT_EQ(is_strict_event_keyword(keyword), listed);
  }
  EXPECT_FALSE(is_strict_event_keyword(":years"));
}

// Only the first value of a line is taken. A comma, a blank or a '/' ends it; quotes are dropped,
// but a blank inside them still ends a file name ("my"). Keywords match regardless of case
// (":Year"), a D exponent reads like E (1.5D2 gives 150), and a flag takes the first character of
// its word. A leading comma gives an empty field, which a flag stores as a blank.
TEST(parse_event_keyword, values) {
  // 2 + 250 + 4 = 256 characters, the longest file name accepted.
  const std::string name_256 = "d/" + std::string(250, 'n') + ".r2c";
  const VocabularyCase cases[] = {
      {":Year 2004, 2005", [](E& e) { e.year = 2004; }},
      {":year +12/", [](E& e) { e.year = 12; }},
      {":year \"1998\"", [](E& e) { e.year = 1998; }},
      {":rainconvfactor 1.5D2", [](E& e) { e.rainconvfactor = 150.0f; }},
      {":rainconvfactor .5,", [](E& e) { e.rainconvfactor = 0.5f; }},
      {":rainconvfactor 3.", [](E& e) { e.rainconvfactor = 3.0f; }},
      {":snwflg Yes", [](E& e) { e.snwflg = 'Y'; }},
      {":snwflg ,y", [](E& e) { e.snwflg = ' '; }},  // an empty text field is blank
      {":modelflg r i", [](E& e) { e.modelflg = 'r'; }},
      {":basinfilename basin\\sub/bsnm.shd", [](E& e) { e.file_names[1] = "bsnm.shd"; }},
      {":parfilename par\\bsnm.par", [](E& e) { e.file_names[2] = "par\\bsnm.par"; }},
      {":pointdatalocations radcl/precip.pdl", [](E& e) { e.file_names[3] = "radcl/precip.pdl"; }},
      {":griddedrainfile \"my file.r2c\"", [](E& e) { e.file_names[10] = "my"; }},
      {":griddedrainfile out.r2c,old.r2c", [](E& e) { e.file_names[10] = "out.r2c"; }},
      {":griddedrainfile out.r2c old.r2c", [](E& e) { e.file_names[10] = "out.r2c"; }},
      {":griddedhourlyprecip ..\\radcl\\Hourly.R2C", [](E& e) { e.file_names[65] = "..\\radcl\\Hourly.R2C"; }},
      {":griddeddailyprecip " + name_256, [&](E& e) { e.file_names[68] = name_256; }},
  };
  // Each value case must also return 1 and change nothing but its own field.
  for (const VocabularyCase& c : cases) {
    SCOPED_TRACE(c.line);
    Parser parser;
    EXPECT_EQ(parser.parse(c.line), 1);
    E expected;
    c.change(expected);
    EXPECT_TRUE(parser.event == expected);
  }
}

// Each unreadable value throws bad_value carrying file, line, keyword, the raw value, what was
// expected and the whole line, and what() is built from these. 2004.5 is not whole, 99999999999
// exceeds 32 bits, 1e999 overflows a float, and ",", unlike for a flag, gives an empty integer,
// which is refused.
TEST(parse_event_keyword, values_that_cannot_be_read_are_errors_with_file_line_and_text) {
  // 2 + 251 + 4 = 257 characters, one past the limit.
  const std::string name_257 = "d/" + std::string(251, 'n') + ".r2c";
  struct Case {
    std::string line;
    std::string keyword, text, expected;
  };
  const Case cases[] = {
      {":year abc", ":year", "abc", "an integer"},
      {":year 2004.5", ":year", "2004.5", "an integer"},
      {":month 99999999999", ":month", "99999999999", "an integer"},
      {":day ,", ":day", ",", "an integer"},
      {":rainconvfactor 1.0x", ":rainconvfactor", "1.0x", "a real number"},
      {":hoursraindata 1e999", ":hoursraindata", "1e999", "a real number"},
      {":griddedrainfile " + name_257, ":griddedrainfile", name_257, "a file name of at most 256 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Parser parser;
    const event_error e = parser.fault(c.line);
    EXPECT_EQ(e.code(), event_error::kind::bad_value);
    EXPECT_EQ(e.file(), "event/event.evt");
    EXPECT_EQ(e.line(), 7);
    EXPECT_EQ(e.fields().keyword, c.keyword);
    EXPECT_EQ(e.text(), c.text);
    EXPECT_EQ(e.fields().expected, c.expected);
    EXPECT_EQ(e.fields().line_text, c.line);
    EXPECT_EQ(std::string(e.what()),
              "event/event.evt, line 7: '" + c.keyword + "' has '" + c.text + "', not " + c.expected);
  }
}

// Only exact keywords count, so neither a longer nor a shorter spelling is taken. The keyword in
// the message is lowercased (":SnwFlgs" is shown as ":snwflgs"), and a bare ":" is itself an
// unknown keyword.
TEST(parse_event_keyword, an_unknown_keyword_is_an_error) {
  const std::pair<std::string, std::string> cases[] = {
      {":years 2004", ":years"}, {":yea 2004", ":yea"}, {":SnwFlgs y", ":snwflgs"}, {":", ":"}};
  for (const auto& [line, shown] : cases) {
    SCOPED_TRACE(line);
    Parser parser;
    const event_error e = parser.fault(line);
    EXPECT_EQ(e.code(), event_error::kind::unknown_keyword);
    EXPECT_EQ(e.text(), shown);
    EXPECT_EQ(std::string(e.what()), "event/event.evt, line 7: '" + shown + "' is not a keyword of event files");
  }
}

}  // namespace
}  // namespace vrenk
