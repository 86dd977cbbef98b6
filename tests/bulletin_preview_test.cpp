// show_bulletin --ansi, the preview of a bulletin as a caller's terminal shows it: the exact bytes
// for each display code, and the sample BBS's bulletin as an ANSI terminal (pyte) draws it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/fixture.h"
#include "support/program_run.h"

namespace {

const std::string kPython = "/usr/bin/python3";

program_run::Outcome Preview(const std::string& bulletinPath) {
    return program_run::Run(
        {.arguments = {"--ansi", bulletinPath}, .binary = POSTPEAK_SHOW_BULLETIN});
}

// Bulletin bytes written readably: "^" and a capital letter (or @) stands for the control byte of
// that letter, ^C (3) the colour code, ^T (20) the column code, ^S (19) the name code.
std::string Bytes(const std::string& visible) {
    std::string bytes;
    for (size_t i = 0; i < visible.size(); ++i) {
        if (visible[i] == '^' && i + 1 < visible.size() && visible[i + 1] >= '@' &&
            visible[i + 1] <= 'Z') {
            bytes += static_cast<char>(visible[++i] - '@');
        } else {
            bytes += visible[i];
        }
    }
    return bytes;
}

// Terminal output written readably: "\e" stands for ESC.
std::string Ansi(std::string visible) {
    for (size_t at = visible.find("\\e"); at != std::string::npos; at = visible.find("\\e", at)) {
        visible.replace(at, 2, "\x1b");
    }
    return visible;
}

struct PreviewCase {
    const char* name;
    std::string bulletin;  // in the form of Bytes
    std::string shown;     // in the form of Ansi, without the reset that ends every preview
};

const PreviewCase kCases[] = {
    {"PaletteColours", "^C0a^C1b^C4c^C7d^C9e", R"(\e[0;37ma\e[0;96mb\e[0;94mc\e[0;97md\e[0;32me)"},
    {"UnknownColourIsLightGrey", "^CZx", R"(\e[0;37mx)"},
    {"ColourHeldOverLineEnd", "^C2a\r\nb", "\\e[0;93ma\nb"},
    {"ColumnCodes", "a^T50b^T8 c^T 9d", R"(a\e[50Gb\e[8Gc\e[9Gd)"},
    {"ColumnCodeWithoutNumber", "^Txy|^T  |", R"(\e[7m^T\e[27mxy|\e[7m^T\e[27m  |)"},
    {"PrefixDroppedAtLineStarts", "~*^C3T\r\n~*x ~*y\r\n~x", "\\e[0;95mT\nx ~*y\n~x"},
    {"NameCodeInReverse", "on ^SB!", R"(on \e[7m^SB\e[27m!)"},
    {"OtherControlBytesInReverse", "a\nb\rc^A", R"(a\e[7m^J\e[27mb\e[7m^M\e[27mc\e[7m^A\e[27m)"},
    {"CodesCutByTheEndOfTheFile", "x^T5", R"(x\e[7m^T\e[27m5)"},
    {"ColourCodeBeforeLineEnd", "a^C\r\nb", "a\\e[7m^C\\e[27m\nb"},
    {"Cp437Glyphs", "\xCD\xFE\xB0\x81", "═■░ü"},
};

void PrintTo(const PreviewCase& preview, std::ostream* out) {
    *out << preview.name;
}

class PreviewCodes : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewCodes, ShowsTheCodesAsATerminalWould) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "BULLETIN.ASC", Bytes(GetParam().bulletin));
    program_run::Outcome shown = Preview(dir / "BULLETIN.ASC");
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_EQ(shown.output, Ansi(GetParam().shown + R"(\e[0m)"));
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewCodes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewArguments, UnknownOptionOrMissingFile) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "B.ASC", "x");
    program_run::Outcome wrong = program_run::Run(
        {.arguments = {"--colour", dir / "B.ASC"}, .binary = POSTPEAK_SHOW_BULLETIN});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.errors.find("usage: show_bulletin [--ansi] FILE"), std::string::npos);
    program_run::Outcome missing = Preview(dir / "NONE.ASC");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

// The sample BBS's bulletin, its date line fixed at the sample's morning, through pyte: the
// expected screen (tests/expected/preview_sample.txt) is what tests/support/ansi_screen.py prints,
// the rows as text, then the colour of each cell.
TEST(PreviewOfSampleBulletin, MatchesTheExpectedScreen) {
    if (program_run::Run({.arguments = {"-c", "import pyte"}, .binary = kPython}).exitCode != 0) {
        GTEST_SKIP() << kPython << " cannot import pyte (Debian: python3-pyte), so there is no "
                     << "terminal to draw the preview on";
    }
    fixture::TempDir dir;
    std::string sample = dir / "sample";
    program_run::Outcome made =
        program_run::Run({.arguments = {POSTPEAK_SOURCE_DIR "/examples/sample-bbs.txt", sample},
                          .binary = POSTPEAK_MAKE_SAMPLE_BBS});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    program_run::Outcome run =
        program_run::Run({.workingDirectory = sample,
                          .arguments = {"C:\\POD\\POSTPEAK.CFG"},
                          .environment = {{"POSTPEAK_DRIVE_C", sample + "/c"}}});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::string bulletin = fixture::ReadFile(sample + "/c/pod/bullets/TOPPOSTS.ASC");
    size_t date = bulletin.find("As Of ");
    ASSERT_NE(date, std::string::npos) << "no date line in the sample's bulletin";
    std::string fixed = bulletin;
    fixed.replace(date, bulletin.find('\r', date) - date,
                  "As Of Saturday October 15, 1994 at 04:30:00");
    fixture::WriteFile(dir / "TOPPOSTS.ASC", fixed);

    std::string ansi = dir / "preview.ans";
    program_run::Outcome shown = program_run::Run({.arguments = {"--ansi", dir / "TOPPOSTS.ASC"},
                                                   .binary = POSTPEAK_SHOW_BULLETIN,
                                                   .outputPath = ansi});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    program_run::Outcome screen =
        program_run::Run({.arguments = {POSTPEAK_SOURCE_DIR "/tests/support/ansi_screen.py", ansi},
                          .binary = kPython});
    ASSERT_EQ(screen.exitCode, 0) << screen.errors;
    EXPECT_EQ(screen.output,
              fixture::ReadFile(POSTPEAK_SOURCE_DIR "/tests/expected/preview_sample.txt"));
}

}  // namespace
