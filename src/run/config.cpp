#include "run/config.h"

#include <algorithm>
#include <optional>

#include "host/files/files_read.h"
#include "host/files/text_file.h"
#include "host/screen/cp437.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/run_error.h"
#include "support/warnings.h"
#include "support/whole_number.h"

namespace config {

std::string ConfigFileName;
RunSettings Settings;
FlagSet Flags;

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
    if (!whole_number::ParseWholeNumber(text, value)) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return upper;
}

namespace {

// A configuration line holds at most this many characters; the rest is skipped.
constexpr size_t kMaxConfigLine = 128;
// What many editors put before the first line of a UTF-8 file. No DOS file starts with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a keyword's line changes in the settings.
enum class Effect {
    Text,           // the value after the first blank, in capitals
    NodeDirectory,  // the same, into an entry of NodeDirectories
    Number,         // the value after the first blank, as a whole number
    Flag,           // set by the keyword alone
    Colour,         // the character right after the keyword and one blank
    Title,          // the value after the first blank of the line as read, case kept
    NoGlobalFlag,   // takes GlobalFlag out of the FlagSet
    UseFlag,        // adds the character after the keyword and one blank to the FlagSet
};

struct Keyword {
    std::string_view word;
    Effect effect;
    std::string RunSettings::*text = nullptr;
    int16_t RunSettings::*number = nullptr;
    bool RunSettings::*flag = nullptr;
    char RunSettings::*colour = nullptr;
    size_t node = 0;  // entry of NodeDirectories, from 0
};

constexpr Keyword TextKeyword(std::string_view word, std::string RunSettings::*text) {
    return Keyword{.word = word, .effect = Effect::Text, .text = text};
}
constexpr Keyword NodeKeyword(std::string_view word, size_t node) {
    return Keyword{.word = word, .effect = Effect::NodeDirectory, .node = node};
}
constexpr Keyword NumberKeyword(std::string_view word, int16_t RunSettings::*number) {
    return Keyword{.word = word, .effect = Effect::Number, .number = number};
}
constexpr Keyword FlagKeyword(std::string_view word, bool RunSettings::*flag) {
    return Keyword{.word = word, .effect = Effect::Flag, .flag = flag};
}
constexpr Keyword ColourKeyword(std::string_view word, char RunSettings::*colour) {
    return Keyword{.word = word, .effect = Effect::Colour, .colour = colour};
}

// Tested in this order; the first that occurs anywhere in the line decides.
constexpr Keyword kKeywords[] = {
    TextKeyword("OUTPUTFILE", &RunSettings::OUTPUTFILE),
    NodeKeyword("MAINBBSDIR", 0),
    NodeKeyword("NODE1BBSDIR", 0),
    NodeKeyword("NODE2BBSDIR", 1),
    NodeKeyword("NODE3BBSDIR", 2),
    NodeKeyword("NODE4BBSDIR", 3),
    NodeKeyword("NODE5BBSDIR", 4),
    NumberKeyword("TOPSL", &RunSettings::TOPSL),
    FlagKeyword("USELOCAL", &RunSettings::USELOCAL),
    FlagKeyword("USEECHO", &RunSettings::USEECHO),
    FlagKeyword("USEGROUP", &RunSettings::USEGROUP),
    FlagKeyword("USENET", &RunSettings::USENET),
    Keyword{.word = "NOGLOBALFLAG", .effect = Effect::NoGlobalFlag},
    Keyword{.word = "USEFLAG", .effect = Effect::UseFlag},
    NumberKeyword("FIRSTLOG", &RunSettings::FIRSTLOG),
    NumberKeyword("LASTLOG", &RunSettings::LASTLOG),
    FlagKeyword("USEDATE", &RunSettings::USEDATE),
    FlagKeyword("USETIME", &RunSettings::USETIME),
    ColourKeyword("LINECOLOR", &RunSettings::LINECOLOR),
    ColourKeyword("HEADERCOLOR", &RunSettings::HEADERCOLOR),
    ColourKeyword("TITLECOLOR", &RunSettings::TITLECOLOR),
    ColourKeyword("RANKBRACKETCOLOR", &RunSettings::RANKBRACKETCOLOR),
    ColourKeyword("RANKCOLOR", &RunSettings::RANKCOLOR),
    ColourKeyword("POSTNUMBERCOLOR", &RunSettings::POSTNUMBERCOLOR),
    Keyword{.word = "TITLESTR", .effect = Effect::Title},
    NumberKeyword("NUMBASES", &RunSettings::NUMBASES),
};

const Keyword* FindKeyword(const std::string& upper) {
    for (const Keyword& keyword : kKeywords) {
        if (upper.find(keyword.word) != std::string::npos) return &keyword;
    }
    return nullptr;
}

std::string Text(const std::string& value) {
    return value.substr(0, 255);
}

std::string Quoted(std::string_view text) {
    return "\"" + host::Cp437Text(text) + "\"";
}

bool OnlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A number's value that does not say what the sysop meant: it is not a whole number (a comment
// after it, a blank, a letter) or does not fit in 16 bits.
void NoteOddNumber(const std::string& line, const Keyword& keyword, int lineNumber) {
    std::string prefix = "line " + std::to_string(lineNumber) + ": " + std::string(keyword.word);
    bool hasValue = line.find(' ') != std::string::npos;
    std::string value = ValueAfterBlank(line);
    int32_t number = 0;
    if (!hasValue || OnlyBlanks(value)) {
        warnings::Note(prefix + " has no value: 0 used");
    } else if (!whole_number::ParseWholeNumber(value, number)) {
        warnings::Note(prefix + " " + Quoted(value) + " is not a whole number: 0 used");
    } else if (number < INT16_MIN || number > INT16_MAX) {
        warnings::Note(prefix + " " + host::Cp437Text(value) + " is outside -32768 to 32767: " +
                       std::to_string(TextToInt(value)) + " used");
    }
}

// The value's column, from 1, when the keyword stands at the start of the line: right after the
// keyword and one blank. A line too short to hold it holds no value.
std::optional<char> ColumnValue(const std::string& line, const Keyword& keyword) {
    size_t column = keyword.word.size() + 2;
    if (line.size() < column) return std::nullopt;
    return line[column - 1];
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

void ApplyConfigurationLine(const std::string& line, int lineNumber) {
    if (!line.empty() && line[0] == ';') return;
    std::string upper = UpperCase(line);
    const Keyword* keyword = FindKeyword(upper);
    if (lineNumber > 0) {
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (keyword == nullptr && !OnlyBlanks(line)) {
            warnings::Note(where + "no keyword in " + Quoted(line));
        } else if (keyword != nullptr && line[line.find_first_not_of(' ')] == ';') {
            warnings::Note(where + Quoted(line) +
                           " is no comment, as its \";\" is not in column 1: " +
                           std::string(keyword->word) + " applied");
        }
        if (keyword != nullptr && keyword->effect == Effect::Number) {
            NoteOddNumber(line, *keyword, lineNumber);
        }
    }
    if (keyword == nullptr) return;
    RunSettings& s = Settings;
    switch (keyword->effect) {
        case Effect::Text:
            s.*keyword->text = Text(ValueAfterBlank(upper));
            break;
        case Effect::NodeDirectory:
            s.NodeDirectories[keyword->node] = Text(ValueAfterBlank(upper));
            break;
        case Effect::Number:
            s.*keyword->number = TextToInt(ValueAfterBlank(upper));
            break;
        case Effect::Flag:
            s.*keyword->flag = true;
            break;
        case Effect::Colour:
            // A line that ends before the column leaves the colour as it was.
            if (std::optional<char> value = ColumnValue(upper, *keyword))
                s.*keyword->colour = *value;
            break;
        case Effect::Title:
            s.TITLESTR = Text(ValueAfterBlank(line));
            break;
        case Effect::NoGlobalFlag:
            FlagSetRemove(Flags, GlobalFlag);
            break;
        case Effect::UseFlag:
            if (std::optional<char> value = ColumnValue(upper, *keyword)) {
                FlagSetAdd(Flags, static_cast<uint8_t>(*value));
            }
            break;
    }
}

void ReadConfiguration() {
    SetDefaultSettings();
    console::SetTextColour(14);
    console::WriteText("[> Scanning text configuration file from \"" + UpperCase(ConfigFileName) +
                       "\".");
    colour_writer::NewLine();
    console::SetWindow(1, 10, 80, 25);

    host::TextFile file;
    // A file or a pipe: a device or a directory would never end, or never begin.
    run_error::CheckOutcome(
        host::OpenTextForReading(file, ConfigFileName, host::FileKinds::Configuration));
    // The sysop writes this file on the host, usually with LF line ends, so a lone LF ends a line
    // here too; CR LF files read as in DOS.
    bool atEnd = false;
    std::string line;
    int lineNumber = 0;
    do {
        // The first line is read with room for a byte order mark, which is no part of it.
        size_t room = lineNumber == 0 ? kMaxConfigLine + kByteOrderMark.size() : kMaxConfigLine;
        run_error::CheckOutcome(host::ReadTextLine(file, line, room, host::LineEnds::DosOrLf));
        if (lineNumber == 0) {
            if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
            line.resize(std::min(line.size(), kMaxConfigLine));
        }
        ApplyConfigurationLine(line, ++lineNumber);
        run_error::CheckOutcome(host::TextAtEnd(file, atEnd));
    } while (!atEnd);
    run_error::CheckOutcome(host::CloseText(file));
    host::NoteFileNamed(Settings.OUTPUTFILE);  // never the error report's
}

std::vector<std::string_view> KeywordWords() {
    std::vector<std::string_view> words(std::size(kKeywords));
    std::transform(std::begin(kKeywords), std::end(kKeywords), words.begin(),
                   [](const Keyword& keyword) { return keyword.word; });
    return words;
}

}  // namespace config
