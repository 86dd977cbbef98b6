#include "run/config.h"

#include <algorithm>

#include "host/text_file.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"
#include "support/whole_number.h"

bool FlagSetHas(const FlagSet& set, uint8_t character) {
    if (character < 64 || character > 95) return false;
    return (set.bits >> (character - 64)) & 1u;
}

void FlagSetAdd(FlagSet& set, uint8_t character) {
    if (character < 64 || character > 95) return;
    set.bits |= 1u << (character - 64);
}

void FlagSetRemove(FlagSet& set, uint8_t character) {
    if (character < 64 || character > 95) return;
    set.bits &= ~(1u << (character - 64));
}

std::string ValueAfterBlank(std::string_view line) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::string(line);
    return std::string(line.substr(blank + 1));
}

int16_t TextToInt(std::string_view text) {
    int32_t value;
    if (!ParseWholeNumber(text, value)) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

namespace config {

std::string ConfigFileName;
RunSettings Settings;
FlagSet Flags;

namespace {

// A configuration line holds at most this many characters; the rest is skipped.
constexpr size_t kMaxConfigLine = 128;

enum class Keyword {
    OUTPUTFILE,
    MAINBBSDIR,
    NODE1BBSDIR,
    NODE2BBSDIR,
    NODE3BBSDIR,
    NODE4BBSDIR,
    NODE5BBSDIR,
    TOPSL,
    USELOCAL,
    USEECHO,
    USEGROUP,
    USENET,
    NOGLOBALFLAG,
    USEFLAG,
    FIRSTLOG,
    LASTLOG,
    USEDATE,
    USETIME,
    LINECOLOR,
    HEADERCOLOR,
    TITLECOLOR,
    RANKBRACKETCOLOR,
    RANKCOLOR,
    POSTNUMBERCOLOR,
    TITLESTR,
    NUMBASES,
    None
};

// Tested in this order; the first that occurs anywhere in the line decides.
constexpr std::pair<const char*, Keyword> kKeywords[] = {
    {"OUTPUTFILE", Keyword::OUTPUTFILE},     {"MAINBBSDIR", Keyword::MAINBBSDIR},
    {"NODE1BBSDIR", Keyword::NODE1BBSDIR},   {"NODE2BBSDIR", Keyword::NODE2BBSDIR},
    {"NODE3BBSDIR", Keyword::NODE3BBSDIR},   {"NODE4BBSDIR", Keyword::NODE4BBSDIR},
    {"NODE5BBSDIR", Keyword::NODE5BBSDIR},   {"TOPSL", Keyword::TOPSL},
    {"USELOCAL", Keyword::USELOCAL},         {"USEECHO", Keyword::USEECHO},
    {"USEGROUP", Keyword::USEGROUP},         {"USENET", Keyword::USENET},
    {"NOGLOBALFLAG", Keyword::NOGLOBALFLAG}, {"USEFLAG", Keyword::USEFLAG},
    {"FIRSTLOG", Keyword::FIRSTLOG},         {"LASTLOG", Keyword::LASTLOG},
    {"USEDATE", Keyword::USEDATE},           {"USETIME", Keyword::USETIME},
    {"LINECOLOR", Keyword::LINECOLOR},       {"HEADERCOLOR", Keyword::HEADERCOLOR},
    {"TITLECOLOR", Keyword::TITLECOLOR},     {"RANKBRACKETCOLOR", Keyword::RANKBRACKETCOLOR},
    {"RANKCOLOR", Keyword::RANKCOLOR},       {"POSTNUMBERCOLOR", Keyword::POSTNUMBERCOLOR},
    {"TITLESTR", Keyword::TITLESTR},         {"NUMBASES", Keyword::NUMBASES},
};

Keyword FindKeyword(const std::string& upper) {
    for (const auto& [text, keyword] : kKeywords) {
        if (upper.find(text) != std::string::npos) return keyword;
    }
    return Keyword::None;
}

std::string Text(const std::string& value) {
    return value.substr(0, 255);
}

// The character in a fixed column (from 1); a line too short to hold it leaves the setting.
void TakeColumn(const std::string& line, size_t column, char& setting) {
    if (line.size() >= column) setting = line[column - 1];
}

}  // namespace

void SetDefaultSettings() {
    Settings = RunSettings{};
    Settings.OUTPUTFILE = "UNDEFINED";
    Settings.NodeDirectories.fill("UNDEFINED");
    Settings.TITLESTR = "UNDEFINED";
    Flags = FlagSet{};
    FlagSetAdd(Flags, GlobalFlag);
}

void ApplyConfigurationLine(const std::string& line) {
    if (!line.empty() && line[0] == ';') return;
    std::string upper = UpperCase(line);
    RunSettings& s = Settings;
    switch (FindKeyword(upper)) {
        case Keyword::OUTPUTFILE:
            s.OUTPUTFILE = Text(ValueAfterBlank(upper));
            break;
        case Keyword::MAINBBSDIR:
        case Keyword::NODE1BBSDIR:
            s.NodeDirectories[0] = Text(ValueAfterBlank(upper));
            break;
        case Keyword::NODE2BBSDIR:
            s.NodeDirectories[1] = Text(ValueAfterBlank(upper));
            break;
        case Keyword::NODE3BBSDIR:
            s.NodeDirectories[2] = Text(ValueAfterBlank(upper));
            break;
        case Keyword::NODE4BBSDIR:
            s.NodeDirectories[3] = Text(ValueAfterBlank(upper));
            break;
        case Keyword::NODE5BBSDIR:
            s.NodeDirectories[4] = Text(ValueAfterBlank(upper));
            break;
        case Keyword::TOPSL:
            s.TOPSL = TextToInt(ValueAfterBlank(upper));
            break;
        case Keyword::USELOCAL:
            s.USELOCAL = true;
            break;
        case Keyword::USEECHO:
            s.USEECHO = true;
            break;
        case Keyword::USEGROUP:
            s.USEGROUP = true;
            break;
        case Keyword::USENET:
            s.USENET = true;
            break;
        case Keyword::NOGLOBALFLAG:
            FlagSetRemove(Flags, GlobalFlag);
            break;
        case Keyword::USEFLAG:
            if (upper.size() >= 9) FlagSetAdd(Flags, static_cast<uint8_t>(upper[8]));
            break;
        case Keyword::FIRSTLOG:
            s.FIRSTLOG = TextToInt(ValueAfterBlank(upper));
            break;
        case Keyword::LASTLOG:
            s.LASTLOG = TextToInt(ValueAfterBlank(upper));
            break;
        case Keyword::USEDATE:
            s.USEDATE = true;
            break;
        case Keyword::USETIME:
            s.USETIME = true;
            break;
        case Keyword::LINECOLOR:
            TakeColumn(upper, 11, s.LINECOLOR);
            break;
        case Keyword::HEADERCOLOR:
            TakeColumn(upper, 13, s.HEADERCOLOR);
            break;
        case Keyword::TITLECOLOR:
            TakeColumn(upper, 12, s.TITLECOLOR);
            break;
        case Keyword::RANKBRACKETCOLOR:
            TakeColumn(upper, 18, s.RANKBRACKETCOLOR);
            break;
        case Keyword::RANKCOLOR:
            TakeColumn(upper, 11, s.RANKCOLOR);
            break;
        case Keyword::POSTNUMBERCOLOR:
            TakeColumn(upper, 17, s.POSTNUMBERCOLOR);
            break;
        case Keyword::TITLESTR:
            s.TITLESTR = Text(ValueAfterBlank(line));
            break;
        case Keyword::NUMBASES:
            s.NUMBASES = TextToInt(ValueAfterBlank(upper));
            break;
        case Keyword::None:
            break;
    }
}

void ReadConfiguration() {
    SetDefaultSettings();
    console::SetTextColour(14);
    console::WriteText("[> Scanning text configuration file from \"" + UpperCase(ConfigFileName) +
                       "\".");
    NewLine();
    console::SetWindow(1, 10, 80, 25);

    host::TextFile file;
    CheckOutcome(host::OpenTextForReading(file, ConfigFileName, host::FileKinds::Any));
    // The sysop writes this file on the host, usually with LF line ends, so a lone LF ends a line
    // here too; CR LF files read as in DOS.
    bool atEnd = false;
    std::string line;
    do {
        CheckOutcome(host::ReadTextLine(file, line, kMaxConfigLine, host::LineEnds::DosOrLf));
        ApplyConfigurationLine(line);
        CheckOutcome(host::TextAtEnd(file, atEnd));
    } while (!atEnd);
    CheckOutcome(host::CloseText(file));
}

}  // namespace config
