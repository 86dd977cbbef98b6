#include "run/config.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "host/files/files_read.h"
#include "host/files/path_on_host.h"
#include "host/files/text_file.h"
#include "host/screen/cp437.h"
#include "support/colour_writer.h"
#include "support/console.h"
#include "support/entry_advice.h"
#include "support/run_error.h"
#include "support/warnings.h"
#include "support/whole_number.h"

namespace config {

std::string ConfigFileName;
std::string OpenAdvice;
RunSettings Settings;
FlagSet Flags;
bool ConfigurationRead = false;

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

constexpr size_t kKeywordCount = std::size(kKeywords);
// The line that last set each keyword, by its place in kKeywords; 0 for none.
std::array<int, kKeywordCount> linesThatSet{};

const Keyword* KeywordNamed(std::string_view word) {
    const Keyword* found =
        std::find_if(std::begin(kKeywords), std::end(kKeywords),
                     [word](const Keyword& keyword) { return keyword.word == word; });
    return found == std::end(kKeywords) ? nullptr : found;
}

// Letters to add, remove or change to turn one word into the other.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The keyword that a word not itself one is within two letters of: the nearest, the first in the
// list when several are as near.
const Keyword* NearKeyword(std::string_view word) {
    if (word.empty() || KeywordNamed(word) != nullptr) return nullptr;
    const Keyword* nearest = nullptr;
    size_t best = 3;
    for (const Keyword& keyword : kKeywords) {
        size_t distance = EditDistance(word, keyword.word);
        if (distance < best) {
            best = distance;
            nearest = &keyword;
        }
    }
    return nearest;
}

// The line's first word, in capitals: from its first character that is not blank up to a blank, a
// tab or an equals sign.
std::string FirstWord(const std::string& upper) {
    size_t start = upper.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = upper.find_first_of(" \t=", start);
    return upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool TakesValue(const Keyword& keyword) {
    return keyword.effect != Effect::Flag && keyword.effect != Effect::NoGlobalFlag;
}

std::string FlagLetters() {
    std::string letters;
    for (int c = 64; c <= 95; ++c) {
        if (FlagSetHas(Flags, static_cast<uint8_t>(c))) letters += static_cast<char>(c);
    }
    return letters;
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
    linesThatSet.fill(0);
    ConfigurationRead = false;
    Settings = RunSettings{};
    Settings.OUTPUTFILE = "UNDEFINED";
    Settings.NodeDirectories.fill("UNDEFINED");
    Settings.TITLESTR = "UNDEFINED";
    Flags = FlagSet{};
    FlagSetAdd(Flags, GlobalFlag);
}

namespace {

// What the setting now holds, as the warnings and the check show it: a number as it is, a text
// in quotes.
std::string UsedText(const Keyword& keyword) {
    std::string value = SettingText(keyword.word);
    return keyword.effect == Effect::Number ? value : Quoted(value);
}

// A line that does not say what it seems to, once it has been applied: the first of its faults
// that the sysop must mend, in one warning.
void NoteOddLine(const std::string& line, const std::string& upper, const Keyword* keyword,
                 int lineNumber) {
    std::string where = "line " + std::to_string(lineNumber) + ": ";
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    std::string word = FirstWord(upper);
    const Keyword* near = NearKeyword(word);
    if (keyword == nullptr) {
        if (near != nullptr) {
            warnings::Note(where + host::Cp437Text(word) + ": did you mean " +
                           std::string(near->word) + "?");
        } else {
            warnings::Note(where + "no keyword in " + Quoted(line));
        }
        return;
    }
    std::string name(keyword->word);
    if (line[first] == ';') {
        warnings::Note(where + Quoted(line) +
                       " is no comment, as its \";\" is not in column 1: " + name + " applied");
        return;
    }
    bool atStart = upper.compare(first, name.size(), name) == 0;
    if (TakesValue(*keyword) && atStart && first > 0) {
        warnings::Note(where + name + " must stand in column 1, with no blank or tab before it, " +
                       "as in " + Quoted(line.substr(first)) + ": " + UsedText(*keyword) + " used");
        return;
    }
    char after = first + name.size() < line.size() ? line[first + name.size()] : ' ';
    if (TakesValue(*keyword) && atStart && (after == '=' || after == '\t')) {
        std::string mended = line;
        mended[name.size()] = ' ';
        warnings::Note(where + name + " is followed by " + (after == '=' ? "\"=\"" : "a tab") +
                       " where one blank must stand, as in " + Quoted(mended) + ": " +
                       UsedText(*keyword) + " used");
        return;
    }
    if (!atStart && near != nullptr) {
        warnings::Note(where + host::Cp437Text(word) + ": did you mean " + std::string(near->word) +
                       "? " + name + " applied, found further on");
        return;
    }
    if (keyword->effect == Effect::Number) NoteOddNumber(line, *keyword, lineNumber);
}

}  // namespace

void ApplyConfigurationLine(const std::string& line, int lineNumber) {
    if (!line.empty() && line[0] == ';') return;
    std::string upper = UpperCase(line);
    const Keyword* keyword = FindKeyword(upper);
    if (keyword != nullptr) {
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
        if (lineNumber > 0) linesThatSet[static_cast<size_t>(keyword - kKeywords)] = lineNumber;
    }
    if (lineNumber > 0) NoteOddLine(line, upper, keyword, lineNumber);
}

int LineThatSet(std::string_view keyword) {
    const Keyword* found = KeywordNamed(keyword);
    return found == nullptr ? 0 : linesThatSet[static_cast<size_t>(found - kKeywords)];
}

std::string SettingText(std::string_view word) {
    const Keyword* keyword = KeywordNamed(word);
    if (keyword == nullptr) return "";
    const RunSettings& s = Settings;
    switch (keyword->effect) {
        case Effect::Text:
            return s.*keyword->text;
        case Effect::NodeDirectory:
            return s.NodeDirectories[keyword->node];
        case Effect::Number:
            return std::to_string(s.*keyword->number);
        case Effect::Flag:
            return s.*keyword->flag ? "on" : "off";
        case Effect::Colour:
            return std::string(1, s.*keyword->colour);
        case Effect::Title:
            return s.TITLESTR;
        case Effect::NoGlobalFlag:
        case Effect::UseFlag:
            return FlagLetters();
    }
    return "";
}

namespace {

// UTF-16, as Windows editors save "Unicode": every other byte is 0 and no keyword can be found.
bool StartsUtf16(const std::string& line) {
    return line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF");
}

// On a POSIX shell an unquoted C:\POD\POSTPEAK.CFG arrives as C:PODPOSTPEAK.CFG.
bool LostItsBackslashes(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return false;  // no shell there takes them away, and C:NAME is a path of its own
#else
    bool drive = name.size() > 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive && name.find_first_of("\\/") == std::string::npos;
#endif
}

void NoteUnopened() {
    if (LostItsBackslashes(ConfigFileName)) {
        warnings::Note(host::Cp437Text(ConfigFileName) +
                       " looks like a DOS path whose backslashes the shell took away: quote the "
                       "path, as in postpeak 'C:\\POD\\POSTPEAK.CFG'");
    }
    if (!OpenAdvice.empty()) entry_advice::SetAdvice(OpenAdvice);
}

// Settings that the run will use as their defaults, where a default is never what was meant.
void NoteUnset() {
    if (LineThatSet("OUTPUTFILE") == 0) {
        warnings::Note("OUTPUTFILE is not set: the bulletin goes to " +
                       host::PathOnHost(Settings.OUTPUTFILE) + ", in the working directory");
    }
    if (LineThatSet("NODE1BBSDIR") == 0 && LineThatSet("MAINBBSDIR") == 0) {
        warnings::Note("NODE1BBSDIR is not set, nor MAINBBSDIR: node 1's directory is " +
                       Settings.NodeDirectories[0] + ", so its STATUS.DAT is looked for as " +
                       Settings.NodeDirectories[0] + "\\STATUS.DAT");
    }
}

}  // namespace

void ReadConfiguration() {
    SetDefaultSettings();
    console::SetTextColour(14);
    console::WriteText("[> Scanning text configuration file from \"" + UpperCase(ConfigFileName) +
                       "\".");
    colour_writer::NewLine();
    console::SetWindow(1, 10, 80, 25);

    host::TextFile file;
    // A file or a pipe: a device or a directory would never end, or never begin.
    int opened = host::OpenTextForReading(file, ConfigFileName, host::FileKinds::Configuration);
    if (opened != 0) NoteUnopened();
    run_error::CheckOutcome(opened);
    // The sysop writes this file on the host, usually with LF line ends, so a lone LF ends a line
    // here too; CR LF files read as in DOS.
    bool atEnd = false;
    bool utf16 = false;
    std::string line;
    int lineNumber = 0;
    do {
        // The first line is read with room for a byte order mark, which is no part of it.
        size_t room = lineNumber == 0 ? kMaxConfigLine + kByteOrderMark.size() : kMaxConfigLine;
        run_error::CheckOutcome(host::ReadTextLine(file, line, room, host::LineEnds::DosOrLf));
        if (lineNumber == 0) {
            if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
            line.resize(std::min(line.size(), kMaxConfigLine));
            utf16 = StartsUtf16(line);
            if (utf16) {
                warnings::Note(
                    "the configuration is saved as UTF-16 (as Notepad's \"Unicode\" "
                    "saves it), in which no keyword can be read: save it as ASCII or "
                    "code page 437 (iconv -f UTF-16 -t CP437)");
            }
        }
        ++lineNumber;
        // Its lines are noise in any other reading: the one warning above says it all.
        ApplyConfigurationLine(line, utf16 ? 0 : lineNumber);
        run_error::CheckOutcome(host::TextAtEnd(file, atEnd));
    } while (!atEnd);
    run_error::CheckOutcome(host::CloseText(file));
    ConfigurationRead = true;
    NoteUnset();
    host::NoteFileNamed(Settings.OUTPUTFILE);  // never the error report's
}

std::vector<std::string_view> KeywordWords() {
    std::vector<std::string_view> words(std::size(kKeywords));
    std::transform(std::begin(kKeywords), std::end(kKeywords), words.begin(),
                   [](const Keyword& keyword) { return keyword.word; });
    return words;
}

}  // namespace config
