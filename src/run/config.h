// The configuration file: RunSettings and the FlagSet, read once at the start of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Board flag characters, codes 64 ("@") to 95 ("_"), as 32 membership bits.
struct FlagSet {
    uint32_t bits = 0;
};

// One value per keyword, named after it. Texts hold at most 255 characters.
struct RunSettings {
    std::string OUTPUTFILE;
    std::array<std::string, 5> NodeDirectories;  // MAINBBSDIR or NODE1BBSDIR to NODE5BBSDIR
    int16_t TOPSL = 0;
    bool USELOCAL = false;
    bool USEECHO = false;
    bool USENET = false;
    bool USEGROUP = false;
    int16_t FIRSTLOG = 0;
    int16_t LASTLOG = 7;
    bool USEDATE = false;
    bool USETIME = false;
    char LINECOLOR = '1';
    char HEADERCOLOR = '1';
    char TITLECOLOR = '1';
    char RANKBRACKETCOLOR = '1';
    char RANKCOLOR = '1';
    char POSTNUMBERCOLOR = '1';
    std::string TITLESTR;
    int16_t NUMBASES = 10;
};

namespace config {

constexpr char GlobalFlag = '@';

bool FlagSetHas(const FlagSet& set, uint8_t character);
void FlagSetAdd(FlagSet& set, uint8_t character);
void FlagSetRemove(FlagSet& set, uint8_t character);

extern std::string ConfigFileName;  // the first word of the command line
extern RunSettings Settings;
extern FlagSet Flags;

// Sets every default, shows which file is read on the top row of the window, narrows the window
// below that line and applies the file's lines in order.
void ReadConfiguration();

// Sets the defaults only.
void SetDefaultSettings();
// Applies one configuration line as read (not yet upper-cased). With the line's number (from 1),
// a line that does not say what it seems to is also warned of (support/warnings.h).
void ApplyConfigurationLine(const std::string& line, int lineNumber = 0);

// The keywords of a configuration line, in the order they are tested.
std::vector<std::string_view> KeywordWords();

std::string ValueAfterBlank(std::string_view line);
int16_t TextToInt(std::string_view text);
std::string UpperCase(std::string_view text);

}  // namespace config
