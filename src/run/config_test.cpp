/*
 * Checks how configuration text becomes settings, first through the helpers that cut out and
 * convert a value, then through single lines, runs of lines and real files read by
 * ReadConfiguration. The cases compare a snapshot of the whole configuration, taken by View, with
 * the defaults plus the changes a case names, so a line that also alters some other setting fails
 * too. Settings, flags, warnings, the configuration file name and the console are shared by the
 * whole process. The tests therefore restore the defaults, clear the warnings or set up the
 * console before they look at a result. The file tests also run inside a temporary directory and
 * return to the previous one afterwards.
 */
#include "run/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/console.h"
#include "support/fixture.h"
#include "support/run_error.h"
#include "support/warnings.h"

namespace {

using Settings = std::map<std::string, std::string>;

// Every setting and the FlagSet as texts, so that a case can say what changed and check that
// nothing else did.
Settings View() {
    // MAINBBSDIR has no entry of its own in this view: it and NODE1BBSDIR both write
    // NodeDirectories[0], so either one shows up as NODE1BBSDIR.
    const RunSettings& s = config::Settings;
    auto number = [](int16_t value) { return std::to_string(value); };
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    auto character = [](char value) { return std::string(1, value); };
    std::string flags;
    // Counts in an int, as a uint8_t would wrap from 255 to 0 and never end the loop. The letters
    // come out in code order, whatever order they were added in: adding "B" and then "A" gives
    // "AB".
    for (int c = 0; c < 256; ++c) {
        if (config::FlagSetHas(config::Flags, static_cast<uint8_t>(c)))
            flags += static_cast<char>(c);
    }
    return {
        {"OUTPUTFILE", s.OUTPUTFILE},
        {"NODE1BBSDIR", s.NodeDirectories[0]},
        {"NODE2BBSDIR", s.NodeDirectories[1]},
        {"NODE3BBSDIR", s.NodeDirectories[2]},
        {"NODE4BBSDIR", s.NodeDirectories[3]},
        {"NODE5BBSDIR", s.NodeDirectories[4]},
        {"TOPSL", number(s.TOPSL)},
        {"USELOCAL", flag(s.USELOCAL)},
        {"USEECHO", flag(s.USEECHO)},
        {"USENET", flag(s.USENET)},
        {"USEGROUP", flag(s.USEGROUP)},
        {"FLAGS", flags},
        {"FIRSTLOG", number(s.FIRSTLOG)},
        {"LASTLOG", number(s.LASTLOG)},
        {"USEDATE", flag(s.USEDATE)},
        {"USETIME", flag(s.USETIME)},
        {"LINECOLOR", character(s.LINECOLOR)},
        {"HEADERCOLOR", character(s.HEADERCOLOR)},
        {"TITLECOLOR", character(s.TITLECOLOR)},
        {"RANKBRACKETCOLOR", character(s.RANKBRACKETCOLOR)},
        {"RANKCOLOR", character(s.RANKCOLOR)},
        {"POSTNUMBERCOLOR", character(s.POSTNUMBERCOLOR)},
        {"TITLESTR", s.TITLESTR},
        {"NUMBASES", number(s.NUMBASES)},
    };
}

// Written out by hand rather than taken from View, so that a changed default fails here. The
// "UNDEFINED" texts and the "@" flag come from SetDefaultSettings; the other values are the member
// initialisers of RunSettings. A new setting needs an entry both here and in View, or the two maps
// differ in size.
const Settings kDefaults = {
    {"OUTPUTFILE", "UNDEFINED"},
    {"NODE1BBSDIR", "UNDEFINED"},
    {"NODE2BBSDIR", "UNDEFINED"},
    {"NODE3BBSDIR", "UNDEFINED"},
    {"NODE4BBSDIR", "UNDEFINED"},
    {"NODE5BBSDIR", "UNDEFINED"},
    {"TOPSL", "0"},
    {"USELOCAL", "false"},
    {"USEECHO", "false"},
    {"USENET", "false"},
    {"USEGROUP", "false"},
    {"FLAGS", "@"},
    {"FIRSTLOG", "0"},
    {"LASTLOG", "7"},
    {"USEDATE", "false"},
    {"USETIME", "false"},
    {"LINECOLOR", "1"},
    {"HEADERCOLOR", "1"},
    {"TITLECOLOR", "1"},
    {"RANKBRACKETCOLOR", "1"},
    {"RANKCOLOR", "1"},
    {"POSTNUMBERCOLOR", "1"},
    {"TITLESTR", "UNDEFINED"},
    {"NUMBASES", "10"},
};

// Builds the full expected map from a case's few changes. An empty map of changes means that the
// line must leave everything at its default.
Settings DefaultsWith(const Settings& changes) {
    Settings expected = kDefaults;
    for (const auto& [name, value] : changes) {
        // A misspelt name in a case is reported by name here; the assignment below would otherwise
        // just add it as a new entry and the later mismatch would be harder to read.
        EXPECT_TRUE(expected.count(name)) << "no setting " << name;
        expected[name] = value;
    }
    return expected;
}

// TextToInt, UpperCase and ValueAfterBlank

struct IntCase {
    // The value's text alone, as TextToInt gets it, with no keyword before it.
    std::string text;
    int16_t value;
};

// GoogleTest finds this overload through the namespace of the type and uses it to show the
// parameter. Without it a failing case would be printed as raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class TextToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, LowSixteenBitsOrZero) {
    EXPECT_EQ(config::TextToInt(GetParam().text), GetParam().value)
        << '"' << GetParam().text << '"';
}

// Zero comes about in two ways. "65536" is a valid number whose low 16 bits are all 0, while
// "2147483648" does not fit the 32-bit value and is refused as a whole. Between the two, the value
// is cut down: 70000 - 65536 = 4464, and -32769 has the low bits $7FFF, which is 32767. A blank
// before the digits is accepted, one after them is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToIntTest,
    testing::Values(IntCase{"15", 15}, IntCase{" 15", 15}, IntCase{"-1", -1}, IntCase{"+$10", 16},
                    IntCase{"$7FFF", 32767}, IntCase{"32767", 32767},
                    // outside 16 bits: the low 16 bits, signed
                    IntCase{"32768", -32768}, IntCase{"65535", -1}, IntCase{"$FFFF", -1},
                    IntCase{"65536", 0}, IntCase{"70000", 4464}, IntCase{"-32769", 32767},
                    IntCase{"2147483647", -1}, IntCase{"-2147483648", 0},
                    // not a whole number
                    IntCase{"2147483648", 0}, IntCase{"15 ", 0}, IntCase{"", 0}, IntCase{"-", 0},
                    IntCase{"$", 0}, IntCase{"abc", 0}, IntCase{"1e3", 0}));

// The characters "`" and "{" stand just outside a to z, and "@" and "[" just outside A to Z, so a
// bound that is off by one shows up here.
TEST(UpperCase, ChangesOnlyAToZ) {
    EXPECT_EQ(config::UpperCase(""), "");
    EXPECT_EQ(config::UpperCase("outputfile c:\\pod\\x.txt"), "OUTPUTFILE C:\\POD\\X.TXT");
    EXPECT_EQ(config::UpperCase("az`{@[AZ09 _~"), "AZ`{@[AZ09 _~");
    // Letters above 127 in code page 437 stay as they are.
    EXPECT_EQ(config::UpperCase("\x81\x82\xa4\xe1"), "\x81\x82\xa4\xe1");
}

// Exactly one blank is dropped; a second one stays in the value. A line with no blank comes back
// whole, which is why a keyword standing alone is later taken as its own value.
TEST(ValueAfterBlank, DropsUpToTheFirstBlank) {
    EXPECT_EQ(config::ValueAfterBlank("NUMBASES 15"), "15");
    EXPECT_EQ(config::ValueAfterBlank("NUMBASES  15"), " 15");
    EXPECT_EQ(config::ValueAfterBlank("TITLESTR Top Ten Bases"), "Top Ten Bases");
    EXPECT_EQ(config::ValueAfterBlank(" lead"), "lead");
    EXPECT_EQ(config::ValueAfterBlank("trail "), "");
    EXPECT_EQ(config::ValueAfterBlank("NUMBASES"), "NUMBASES");
    EXPECT_EQ(config::ValueAfterBlank("TAB\tSEP"), "TAB\tSEP");  // only code 32 is a blank
    EXPECT_EQ(config::ValueAfterBlank(""), "");
}

// One line applied to the defaults

struct LineCase {
    std::string line;
    // Just the settings that end up different from the defaults, under the names that View uses.
    Settings changes;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line);
}

// Each case starts from the defaults because the settings are global: a flag switched on by one
// case would otherwise still be on in the next.
class ConfigurationLine : public testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override { config::SetDefaultSettings(); }
};

TEST_P(ConfigurationLine, ChangesOnlyItsSetting) {
    // With no line number given, the line is applied without a warning and is not recorded as the
    // one that set its keyword.
    config::ApplyConfigurationLine(GetParam().line);
    EXPECT_EQ(View(), DefaultsWith(GetParam().changes));
}

// Paths are taken from the line in capitals, the title from the line as read, so only the title
// keeps its case. "OUTPUTFILE" alone has no blank to cut at, so the setting becomes the keyword
// itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigurationLine,
    testing::Values(LineCase{"OUTPUTFILE c:\\pod\\top.ans", {{"OUTPUTFILE", "C:\\POD\\TOP.ANS"}}},
                    LineCase{"outputfile c:\\x.txt", {{"OUTPUTFILE", "C:\\X.TXT"}}},
                    LineCase{"OUTPUTFILE  c:\\x", {{"OUTPUTFILE", " C:\\X"}}},
                    LineCase{"OUTPUTFILE", {{"OUTPUTFILE", "OUTPUTFILE"}}},
                    LineCase{"MAINBBSDIR c:\\pod\\", {{"NODE1BBSDIR", "C:\\POD\\"}}},
                    LineCase{"NODE1BBSDIR d:\\n1\\", {{"NODE1BBSDIR", "D:\\N1\\"}}},
                    LineCase{"NODE2BBSDIR d:\\n2\\", {{"NODE2BBSDIR", "D:\\N2\\"}}},
                    LineCase{"NODE3BBSDIR d:\\n3\\", {{"NODE3BBSDIR", "D:\\N3\\"}}},
                    LineCase{"NODE4BBSDIR d:\\n4\\", {{"NODE4BBSDIR", "D:\\N4\\"}}},
                    LineCase{"NODE5BBSDIR d:\\n5\\", {{"NODE5BBSDIR", "D:\\N5\\"}}},
                    LineCase{"TITLESTR Top Posters of the Week",
                             {{"TITLESTR", "Top Posters of the Week"}}},
                    LineCase{"titlestr |09my Title", {{"TITLESTR", "|09my Title"}}}));

// A value that cannot be read does not keep the default: "NUMBASES 15 " ends in a blank, fails to
// parse and replaces the default 10 with 0. "NUMBASES" alone goes the same way, since the text
// handed to the parser is the keyword.
INSTANTIATE_TEST_SUITE_P(Numbers, ConfigurationLine,
                         testing::Values(LineCase{"TOPSL 255", {{"TOPSL", "255"}}},
                                         LineCase{"FIRSTLOG 3", {{"FIRSTLOG", "3"}}},
                                         LineCase{"lastlog $10", {{"LASTLOG", "16"}}},
                                         LineCase{"NUMBASES 15", {{"NUMBASES", "15"}}},
                                         LineCase{"NUMBASES  15", {{"NUMBASES", "15"}}},
                                         LineCase{"NUMBASES 15 ", {{"NUMBASES", "0"}}},
                                         LineCase{"NUMBASES", {{"NUMBASES", "0"}}},
                                         LineCase{"NUMBASES ten", {{"NUMBASES", "0"}}},
                                         LineCase{"LASTLOG 70000", {{"LASTLOG", "4464"}}}));

// USEFLAG has 7 letters, so its character is read from column 9, after one blank. In "USEFLAG a"
// that is "A", code 65, which sets bit 1 beside the default "@". "5" is code 53 and "`" is code
// 96, both outside 64 to 95, so they are ignored. A plain flag is set by its keyword wherever that
// stands in the line.
INSTANTIATE_TEST_SUITE_P(
    Flags, ConfigurationLine,
    testing::Values(
        LineCase{"USELOCAL", {{"USELOCAL", "true"}}}, LineCase{"useecho", {{"USEECHO", "true"}}},
        LineCase{"USENET", {{"USENET", "true"}}}, LineCase{"USEGROUP", {{"USEGROUP", "true"}}},
        LineCase{"USEDATE", {{"USEDATE", "true"}}}, LineCase{"USETIME", {{"USETIME", "true"}}},
        LineCase{"USEECHO no", {{"USEECHO", "true"}}},  // the rest is not read
        LineCase{"MY USELOCAL", {{"USELOCAL", "true"}}}, LineCase{"NOGLOBALFLAG", {{"FLAGS", ""}}},
        LineCase{"USEFLAG a", {{"FLAGS", "@A"}}}, LineCase{"useflag z", {{"FLAGS", "@Z"}}},
        LineCase{"USEFLAG _", {{"FLAGS", "@_"}}}, LineCase{"USEFLAG 5", {}},
        LineCase{"USEFLAG `", {}}, LineCase{"USEFLAG  b", {}},  // column 9 holds the second blank
        LineCase{"USEFLAG", {}}));

// The column is the keyword's length plus 2: LINECOLOR has 9 letters, so column 11 is read.
// "LINECOLOR " has just 10 characters and leaves the colour alone, while a second blank does reach
// column 11 and becomes the colour. The character is not checked for being a digit.
INSTANTIATE_TEST_SUITE_P(
    Colours, ConfigurationLine,
    testing::Values(LineCase{"LINECOLOR 4", {{"LINECOLOR", "4"}}},
                    LineCase{"LINECOLOR  4", {{"LINECOLOR", " "}}},
                    LineCase{"linecolor b", {{"LINECOLOR", "B"}}},
                    LineCase{"HEADERCOLOR 5", {{"HEADERCOLOR", "5"}}},
                    LineCase{"TITLECOLOR 6", {{"TITLECOLOR", "6"}}},
                    LineCase{"RANKBRACKETCOLOR 7", {{"RANKBRACKETCOLOR", "7"}}},
                    LineCase{"RANKCOLOR 8", {{"RANKCOLOR", "8"}}},
                    LineCase{"POSTNUMBERCOLOR 9", {{"POSTNUMBERCOLOR", "9"}}},
                    LineCase{"POSTNUMBERCOLOR 9 and more", {{"POSTNUMBERCOLOR", "9"}}},
                    // too short to reach the column: the setting stays
                    LineCase{"LINECOLOR", {}}, LineCase{"LINECOLOR ", {}},
                    LineCase{"RANKBRACKETCOLOR", {}}));

// The order of kKeywords decides, not the order in the line. USENET is tested before TITLESTR, so
// a title that mentions it switches the flag on and the title is lost. In "LASTLOG 5 FIRSTLOG 2"
// the text after the first blank, "5 FIRSTLOG 2", goes to FIRSTLOG and is no number, so it gives
// 0, and LASTLOG stays 7. Reordering the keyword table changes these results.
INSTANTIATE_TEST_SUITE_P(
    FirstKeywordWins, ConfigurationLine,
    testing::Values(LineCase{"TITLESTR Best of USENET", {{"USENET", "true"}}},
                    LineCase{"OUTPUTFILE c:\\usenet.txt", {{"OUTPUTFILE", "C:\\USENET.TXT"}}},
                    LineCase{"NUMBASES 5 ; USEDATE", {{"USEDATE", "true"}}},
                    LineCase{"USEFLAG A USELOCAL", {{"USELOCAL", "true"}}},
                    LineCase{"LASTLOG 5 FIRSTLOG 2", {{"FIRSTLOG", "0"}}},
                    LineCase{"RANKCOLOR 4 USETIME", {{"USETIME", "true"}}},
                    // LINECOLOR comes before HEADERCOLOR, so its column 11 is read
                    LineCase{"HEADERCOLOR 4 LINECOLOR", {{"LINECOLOR", "R"}}},
                    LineCase{"NODE2BBSDIR c:\\node1bbsdir", {{"NODE1BBSDIR", "C:\\NODE1BBSDIR"}}}));

// In the last case the first blank is the very first character, so everything after it, the
// semicolon included, becomes the path.
INSTANTIATE_TEST_SUITE_P(
    NoEffect, ConfigurationLine,
    testing::Values(LineCase{"", {}}, LineCase{"    ", {}}, LineCase{"RANDOM TEXT", {}},
                    LineCase{"; OUTPUTFILE c:\\x", {}}, LineCase{";USEECHO", {}},
                    // a comment's ";" must be the first character
                    LineCase{" ; OUTPUTFILE c:\\x", {{"OUTPUTFILE", "; OUTPUTFILE C:\\X"}}}));

// Lines applied in order

struct SequenceCase {
    // Applied from first to last with no reset in between.
    std::vector<std::string> lines;
    Settings changes;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    for (const std::string& line : c.lines) *os << testing::PrintToString(line) << " ";
}

// The defaults are restored once for a whole sequence, so its lines build on one another.
class ConfigurationLines : public testing::TestWithParam<SequenceCase> {
  protected:
    void SetUp() override { config::SetDefaultSettings(); }
};

TEST_P(ConfigurationLines, AppliedInFileOrder) {
    for (const std::string& line : GetParam().lines) config::ApplyConfigurationLine(line);
    EXPECT_EQ(View(), DefaultsWith(GetParam().changes));
}

// The last line to touch a setting wins, also between MAINBBSDIR and NODE1BBSDIR, which share one
// directory. NOGLOBALFLAG takes out only "@", and a later "USEFLAG @" puts it back, so that
// sequence ends at the defaults. The "b" added first is still listed after "a", as View goes by
// character code.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationLines,
    testing::Values(
        SequenceCase{{"NUMBASES 5", "NUMBASES 8"}, {{"NUMBASES", "8"}}},
        SequenceCase{{"MAINBBSDIR c:\\a", "NODE1BBSDIR c:\\b"}, {{"NODE1BBSDIR", "C:\\B"}}},
        SequenceCase{{"NODE1BBSDIR c:\\b", "MAINBBSDIR c:\\a"}, {{"NODE1BBSDIR", "C:\\A"}}},
        SequenceCase{{"USEDATE", "USEDATE"}, {{"USEDATE", "true"}}},
        SequenceCase{{"NOGLOBALFLAG", "USEFLAG @"}, {}},
        SequenceCase{{"USEFLAG @", "NOGLOBALFLAG"}, {{"FLAGS", ""}}},
        SequenceCase{{"USEFLAG b", "NOGLOBALFLAG", "USEFLAG a"}, {{"FLAGS", "AB"}}}));

// Covers a number, the flag set and a switch, since SetDefaultSettings has to renew both Settings
// and Flags.
TEST(ConfigurationDefaults, SetAnew) {
    config::ApplyConfigurationLine("NUMBASES 3");
    config::ApplyConfigurationLine("NOGLOBALFLAG");
    config::ApplyConfigurationLine("USEFLAG x");
    config::ApplyConfigurationLine("USETIME");
    config::SetDefaultSettings();
    EXPECT_EQ(View(), kDefaults);
}

// Lines that do not say what they seem to: each is applied as always, and warned of.
struct WarnedLine {
    std::string name;
    std::string line;
    // An empty list means that the line must pass without a warning.
    std::vector<std::string> warnings;  // for the line as line 7
};

void PrintTo(const WarnedLine& c, std::ostream* os) {
    *os << c.name;
}

class WarnedLines : public testing::TestWithParam<WarnedLine> {};

TEST_P(WarnedLines, AreWarnedOf) {
    // The warnings quote the value now in use, which for a colour or text line that changed
    // nothing would be whatever an earlier case left behind.
    config::SetDefaultSettings();
    warnings::Clear();
    // Any number above 0 turns the warnings on; 7 is simply the one the expected texts contain.
    config::ApplyConfigurationLine(GetParam().line, 7);
    EXPECT_EQ(warnings::Noted(), GetParam().warnings);
    // Without a line number (a line not from the file) nothing is warned of.
    warnings::Clear();
    config::ApplyConfigurationLine(GetParam().line);
    EXPECT_TRUE(warnings::Noted().empty());
}

// A line gets one warning at most, for the first fault found. TOPLEVEL is at least three letters
// from TOPSL, too far for a suggestion, while USEECO lacks one letter of USEECHO. In the indented
// colour line the tab moves everything right, so column 11 holds the blank and that is the colour
// used. The German text is split after \xE1 because the "e" would otherwise be read as another
// hexadecimal digit. The names become test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarnedLines,
    testing::Values(
        WarnedLine{"NoKeyword", "TOPLEVEL 255", {"line 7: no keyword in \"TOPLEVEL 255\""}},
        // A first word within two letters of a keyword names the keyword meant.
        WarnedLine{"Misspelt", "useeco", {"line 7: USEECO: did you mean USEECHO?"}},
        WarnedLine{"MisspeltDirectory",
                   "NODE1BBSDR C:\\POD\\NODE1\\",
                   {"line 7: NODE1BBSDR: did you mean NODE1BBSDIR?"}},
        WarnedLine{"MisspeltBeforeAKeyword",
                   "TITLSTR News of USENET",
                   {"line 7: TITLSTR: did you mean TITLESTR? USENET applied, found further on"}},
        // One blank must follow a keyword that takes a value; the mended line is shown.
        WarnedLine{"EqualsSign",
                   "TOPSL=255",
                   {"line 7: TOPSL is followed by \"=\" where one blank must stand, as in "
                    "\"TOPSL 255\": 0 used"}},
        WarnedLine{"Tab",
                   "TOPSL\t255",
                   {"line 7: TOPSL is followed by a tab where one blank must stand, as in "
                    "\"TOPSL 255\": 0 used"}},
        WarnedLine{"TextAfterEqualsSign",
                   "OUTPUTFILE=C:\\X",
                   {"line 7: OUTPUTFILE is followed by \"=\" where one blank must stand, as in "
                    "\"OUTPUTFILE C:\\X\": \"OUTPUTFILE=C:\\X\" used"}},
        WarnedLine{"FlagAfterEqualsSign", "USEECHO=yes", {}},
        // A keyword that takes a value must stand in column 1.
        WarnedLine{"IndentedNumber",
                   "  TOPSL 255",
                   {"line 7: TOPSL must stand in column 1, with no blank or tab before it, as "
                    "in \"TOPSL 255\": 0 used"}},
        WarnedLine{"IndentedColour",
                   "\tLINECOLOR 4",
                   {"line 7: LINECOLOR must stand in column 1, with no blank or tab before it, "
                    "as in \"LINECOLOR 4\": \" \" used"}},
        WarnedLine{"IndentedFlag", "  USEECHO", {}},
        // The line is shown as the host shows text, from code page 437.
        WarnedLine{"CodePage437",
                   "TITEL Gr\x81\xE1"
                   "e",
                   {"line 7: no keyword in \"TITEL Grüße\""}},
        WarnedLine{"CommentAfterNumber",
                   "TOPSL 255 ; all levels",
                   {"line 7: TOPSL \"255 ; all levels\" is not a whole number: 0 used"}},
        WarnedLine{"BlankAfterNumber",
                   "numbases 10 ",
                   {"line 7: NUMBASES \"10 \" is not a whole number: 0 used"}},
        WarnedLine{"KeywordAlone", "NUMBASES", {"line 7: NUMBASES has no value: 0 used"}},
        WarnedLine{"BlankValue", "LASTLOG  ", {"line 7: LASTLOG has no value: 0 used"}},
        WarnedLine{"BeyondSixteenBits",
                   "TOPSL 65535",
                   {"line 7: TOPSL 65535 is outside -32768 to 32767: -1 used"}},
        WarnedLine{"CommentNotInColumnOne",
                   "  ; USEECHO stays off",
                   {"line 7: \"  ; USEECHO stays off\" is no comment, as its \";\" is not in "
                    "column 1: USEECHO applied"}},
        WarnedLine{"Comment", "; TOPLEVEL 255", {}}, WarnedLine{"Empty", "", {}},
        WarnedLine{"Blanks", "   \t ", {}}, WarnedLine{"Flag", "USEECHO", {}},
        WarnedLine{"Number", "NUMBASES 15", {}}, WarnedLine{"TwoBlanks", "NUMBASES  15", {}},
        WarnedLine{"Hexadecimal", "TOPSL $FF", {}}, WarnedLine{"Negative", "FIRSTLOG -1", {}},
        WarnedLine{"Text", "OUTPUTFILE C:\\X ; not a comment", {}}),
    [](const testing::TestParamInfo<WarnedLine>& info) { return info.param.name; });

// ReadConfiguration on a real file

class ReadConfigurationFile : public testing::Test {
  protected:
    // The configuration is opened by a relative name, so the working directory has to be the
    // temporary one before a test reads anything.
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        console::SetupConsole();
        console::SetWindow(1, 9, 80, 25);  // as the banner leaves it
        // A test that reads another file sets the name again after this.
        config::ConfigFileName = "postpeak.cfg";
    }
    // Runs before dir_ is destroyed, so the process has already left the temporary directory by
    // then.
    void TearDown() override { std::filesystem::current_path(saved_); }

    // Works only while ConfigFileName is still "postpeak.cfg", as that is the file it writes. The
    // bytes may include zeros and DOS end marks, so they are passed as a string with its length.
    void Read(const std::string& bytes) {
        fixture::WriteFile(dir_ / "postpeak.cfg", bytes);
        config::ReadConfiguration();
    }

    fixture::TempDir dir_;
    std::filesystem::path saved_;
};

struct FileCase {
    std::string name;
    std::string bytes;
    Settings changes;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ConfigurationFileLines : public ReadConfigurationFile,
                               public testing::WithParamInterface<FileCase> {};

TEST_P(ConfigurationFileLines, ReadLineByLine) {
    // Left over from an earlier reading: the defaults come first.
    config::Settings.NUMBASES = 99;
    // No configuration line switches this flag off, so a leftover true can only go away by the
    // reset at the start of ReadConfiguration.
    config::Settings.USENET = true;
    Read(GetParam().bytes);
    EXPECT_EQ(View(), DefaultsWith(GetParam().changes));
}

// One number, one flag and one title, the result that every way of ending a line has to give.
const Settings kThree = {{"NUMBASES", "5"}, {"USEDATE", "true"}, {"TITLESTR", "Hi"}};
// "TITLESTR " takes 9 of the 128 characters, which leaves 119.
const std::string kTitle119(119, 'x');  // what is left of a line after "TITLESTR "

// In LongLine the word USENET lies past character 128; if it were read, it would win over TITLESTR
// and the title would stay undefined. The first line is read with room for 128 + 3 characters and
// cut back to 128 once a byte order mark is gone, so "yz" is dropped with the mark and " USENET"
// without it. A mark on a later line is ordinary text: the line no longer starts with ";" and its
// USEECHO is applied. A file with no bytes still yields one empty line, which changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationFileLines,
    testing::Values(
        FileCase{"CrLf", "NUMBASES 5\r\nUSEDATE\r\nTITLESTR Hi\r\n", kThree},
        FileCase{"Cr", "NUMBASES 5\rUSEDATE\rTITLESTR Hi\r", kThree},
        FileCase{"LoneLf", "NUMBASES 5\nUSEDATE\nTITLESTR Hi\n", kThree},
        FileCase{"Mixed", "NUMBASES 5\r\nUSEDATE\nTITLESTR Hi\r", kThree},
        FileCase{"NoEndOnLastLine", "NUMBASES 5\r\nUSEDATE\r\nTITLESTR Hi", kThree},
        FileCase{"EmptyLines", "\r\n\r\nNUMBASES 5\r\r\nUSEDATE\n\nTITLESTR Hi\r\n\r\n", kThree},
        FileCase{"Empty", "", {}}, FileCase{"OnlyEndMark", "\x1a", {}},
        FileCase{"EndMarkAfterLine", "USEDATE\r\n\x1aNUMBASES 5\r\n", {{"USEDATE", "true"}}},
        FileCase{"EndMarkInLine", "USEDATE\x1aNUMBASES 5\r\n", {{"USEDATE", "true"}}},
        // the mark is no part of the line: "5\x1a" would not be a number
        FileCase{"EndMarkEndsValue", "NUMBASES 5\x1a", {{"NUMBASES", "5"}}},
        FileCase{"Line128",
                 "TITLESTR " + kTitle119 + "\r\nUSEDATE\r\n",
                 {{"TITLESTR", kTitle119}, {"USEDATE", "true"}}},
        // the rest of a long line is skipped, not read as a line of its own
        FileCase{"LongLine",
                 "TITLESTR " + kTitle119 + " USENET\r\nNUMBASES 3\r\n",
                 {{"TITLESTR", kTitle119}, {"NUMBASES", "3"}}},
        FileCase{"LongLfLine",
                 "TITLESTR " + std::string(400, 'x') + "\nNUMBASES 3\n",
                 {{"TITLESTR", kTitle119}, {"NUMBASES", "3"}}},
        FileCase{"ManyLines",
                 std::string("; ") + std::string(60, '-') + "\n" + std::string(70, ' ') + "\r\n" +
                     "; " + std::string(90, '=') + "\r\n" + "NUMBASES 4\r\n" + "LINECOLOR 3\n",
                 {{"NUMBASES", "4"}, {"LINECOLOR", "3"}}},
        // A UTF-8 editor's byte order mark is no part of the first line: the comment stays one,
        // the colour's column counts from the keyword, and the line still holds 128 characters.
        FileCase{"MarkBeforeComment",
                 "\xEF\xBB\xBF; we leave USEECHO off\nNUMBASES 5\n",
                 {{"NUMBASES", "5"}}},
        FileCase{"MarkBeforeColour", "\xEF\xBB\xBFLINECOLOR 4\n", {{"LINECOLOR", "4"}}},
        FileCase{"MarkBeforeLongLine",
                 "\xEF\xBB\xBFTITLESTR " + kTitle119 + "yz\r\n",
                 {{"TITLESTR", kTitle119}}},
        // Only the file's first bytes can be the mark; elsewhere, or cut short, they are text.
        FileCase{"MarkOnALaterLine",
                 "NUMBASES 5\n\xEF\xBB\xBF; USEECHO\n",
                 {{"NUMBASES", "5"}, {"USEECHO", "true"}}},
        FileCase{"PartOfAMark", "\xEF\xBB; USEECHO\n", {{"USEECHO", "true"}}}));

// Comments and empty lines count too, and lines are numbered alike whether they end in CR LF or
// LF. The last two lines of the file set the bulletin path and node 1, so that no warnings about
// missing settings join the list.
TEST_F(ReadConfigurationFile, WarningsNameTheLinesByTheirNumbers) {
    // ReadConfiguration adds to the warnings already noted and does not clear them.
    warnings::Clear();
    Read(
        "; a comment\r\n\r\nUSEECHO\r\nTOPLEVEL 255\nNUMBASES 10 ; ten\r\n"
        "OUTPUTFILE X\nNODE1BBSDIR C:\\\n");
    EXPECT_EQ(warnings::Noted(), (std::vector<std::string>{
                                     "line 4: no keyword in \"TOPLEVEL 255\"",
                                     "line 5: NUMBASES \"10 ; ten\" is not a whole number: 0 used",
                                 }));
    warnings::Clear();
}

// What a default would do where no default is what the sysop meant; a setting by either keyword
// of node 1 is one.
TEST_F(ReadConfigurationFile, WarnsOfNoBulletinPathAndNoFirstNode) {
    warnings::Clear();
    Read("USEECHO\n");
    // The warning shows the full host path, so symbolic links in the temporary directory's path
    // are resolved first. The directory alone is passed to canonical because that call needs a
    // path that exists, and UNDEFINED does not.
    std::string undefined = (std::filesystem::canonical(dir_.path()) / "UNDEFINED").string();
    EXPECT_EQ(warnings::Noted(),
              (std::vector<std::string>{
                  "OUTPUTFILE is not set: the bulletin goes to UNDEFINED (host " + undefined +
                      "), in the working directory",
                  "NODE1BBSDIR is not set, nor MAINBBSDIR: node 1's directory is UNDEFINED, so its "
                  "STATUS.DAT is looked for as UNDEFINED\\STATUS.DAT"}));
    warnings::Clear();
    Read("OUTPUTFILE X\nMAINBBSDIR C:\\\n");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings::Noted().empty()) << warnings::Noted().front();
    // Lines are recorded by keyword, not by setting: MAINBBSDIR fills node 1's directory, yet
    // NODE1BBSDIR still counts as not set. This is why the check for a missing first node asks for
    // both.
    EXPECT_EQ(config::LineThatSet("MAINBBSDIR"), 2);
    EXPECT_EQ(config::LineThatSet("NODE1BBSDIR"), 0);
    warnings::Clear();
}

// Saved as UTF-16, no line reads as anything: one warning says why, not one for every line.
TEST_F(ReadConfigurationFile, WarnsOfUtf16Once) {
    // Both byte orders: after FF FE the low byte of each character comes first, after FE FF the
    // high one. The text is plain ASCII, so its high bytes are all 0.
    for (std::string mark : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        warnings::Clear();
        std::string text = "OUTPUTFILE X\r\nNODE1BBSDIR C:\\\r\nTOPLEVEL 9\r\n";
        std::string wide = mark;
        for (char c : text)
            wide += mark == "\xFF\xFE" ? std::string{c, '\0'} : std::string{'\0', c};
        Read(wide);
        // Stops the test if the count is wrong, as the checks below index the list. The three are
        // the UTF-16 warning and the two for settings that stay unset; TOPLEVEL adds none, because
        // lines of such a file are applied with line number 0.
        ASSERT_EQ(warnings::Noted().size(), 3u);
        EXPECT_EQ(warnings::Noted()[0],
                  "the configuration is saved as UTF-16 (as Notepad's \"Unicode\" saves it), in "
                  "which no keyword can be read: save it as ASCII or code page 437 (iconv -f "
                  "UTF-16 -t CP437)");
        EXPECT_TRUE(warnings::Noted()[1].starts_with("OUTPUTFILE is not set"));
        EXPECT_TRUE(warnings::Noted()[2].starts_with("NODE1BBSDIR is not set"));
    }
    warnings::Clear();
}

TEST_F(ReadConfigurationFile, ShowsTheFileOnRowNineAndNarrowsTheWindow) {
    // The file is opened under the name as given; just the message on the screen shows it in
    // capitals.
    config::ConfigFileName = "peak.cfg";
    fixture::WriteFile(dir_ / "peak.cfg", "USEECHO\n");
    config::ReadConfiguration();

    std::string row;
    for (int column = 1; column <= 80; ++column) row += char(console::ScreenCharAt(9, column));
    // Cuts the blanks that fill the row to column 80. On an entirely blank row find_last_not_of
    // gives npos, npos + 1 wraps to 0, and the comparison is made with an empty text.
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1),
              "[> Scanning text configuration file from \"PEAK.CFG\".");
    // Cells counts rows and columns from 0, ScreenCharAt from 1, so this is the first character of
    // row 9.
    EXPECT_EQ(console::Cells()[8][0].foreground, 14);
    console::Window window = console::CurrentWindow();
    EXPECT_EQ(window.top, 10);
    EXPECT_EQ(window.bottom, 25);
    EXPECT_EQ(window.left, 1);
    EXPECT_EQ(window.right, 80);
    // The cursor is counted within the window, so row 1 here is row 10 of the screen, the row in
    // which the "n" below is then found.
    EXPECT_EQ(console::CursorRow(), 1);
    EXPECT_EQ(console::CursorColumn(), 1);
    // Yellow stays in force for what the run writes next.
    console::WriteText("n");
    EXPECT_EQ(console::Cells()[9][0].foreground, 14);
    EXPECT_EQ(config::Settings.USEECHO, true);
}

TEST_F(ReadConfigurationFile, AcceptsAnAbsoluteHostPath) {
    // An absolute path, so the working directory set by the fixture plays no part in finding the
    // file.
    config::ConfigFileName = dir_ / "abs.cfg";
    fixture::WriteFile(config::ConfigFileName, "NUMBASES 12\r\n");
    config::ReadConfiguration();
    EXPECT_EQ(config::Settings.NUMBASES, 12);
}

struct OpenFailure {
    std::string name;
    // The error code that RunError must carry: 2 for a missing file, 3 for a missing directory in
    // the path, 5 for a directory named in place of a file.
    int code;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

class ConfigurationOpenFailure : public ReadConfigurationFile,
                                 public testing::WithParamInterface<OpenFailure> {};

TEST_P(ConfigurationOpenFailure, IsARunErrorAfterTheMessage) {
    // Needed by the "adir" case alone; the other names must not exist.
    fixture::MakeDirectories(dir_ / "adir");
    config::ConfigFileName = GetParam().name;
    try {
        config::ReadConfiguration();
        // Reached only if the reading succeeds. FAIL returns from the test at once, so the check
        // of the screen is then skipped.
        FAIL() << "no RunError";
    } catch (const RunError& error) {
        EXPECT_EQ(error.code, GetParam().code);
    }
    // The message about the file is written before the file is opened, so it must be on the screen
    // even though the reading failed.
    EXPECT_EQ(console::ScreenCharAt(9, 1), '[');
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationOpenFailure,
                         testing::Values(OpenFailure{"missing.cfg", 2},
                                         OpenFailure{"nodir/x.cfg", 3}, OpenFailure{"adir", 5}));

}  // namespace
