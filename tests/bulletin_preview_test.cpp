// postpeak-show, the bulletin as callers see it: its command line, the locale's character set,
// the sample's bulletin as an ANSI terminal (pyte) draws it, and its web page as a real browser
// (headless Chromium) shows it.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "preview/page_view.h"
#include "support/fixture.h"
#include "support/program_run.h"

namespace {

const std::string kPython = "/usr/bin/python3";

program_run::Outcome Show(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment = {}) {
    return program_run::Run(
        {.arguments = arguments, .environment = environment, .binary = POSTPEAK_SHOW});
}

TEST(PreviewArguments, UsageHelpVersionAndUnreadableFile) {
    fixture::TempDir dir;
    fixture::WriteFile(dir / "B.ASC", "x");
    const std::string usage = "usage: postpeak-show [--codes | --html] BULLETIN\n";
    for (std::vector<std::string> wrong : std::vector<std::vector<std::string>>{
             {}, {"--ansi", dir / "B.ASC"}, {"--html"}, {dir / "B.ASC", dir / "B.ASC"}}) {
        program_run::Outcome shown = Show(wrong);
        EXPECT_EQ(shown.exitCode, 2) << wrong.size();
        EXPECT_EQ(shown.errors.rfind(usage, 0), 0u) << shown.errors;
        EXPECT_EQ(shown.output, "");
    }
    program_run::Outcome help = Show({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
    EXPECT_EQ(Show({"--version"}).output, "postpeak-show 2.2\n");
    program_run::Outcome missing = Show({dir / "NONE.ASC"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

// The terminal and the codes follow the locale's character set as the live screen does; the page
// is UTF-8 whatever the locale.
struct CharacterSetCase {
    const char* name;
    const char* locale;
    const char* option;
    std::string shown;  // what the output holds for a double line, a square and a block
};

const CharacterSetCase kSetCases[] = {
    {"TerminalUtf8", "C.UTF-8", "", "\x1b[0;97;40m═■█\x1b[0;37;40m"},
    {"TerminalC", "C", "", "\x1b[0;97;40m-*#\x1b[0;37;40m"},
    {"CodesUtf8", "C.UTF-8", "--codes", "^C7═■█\n"},
    {"CodesC", "C", "--codes", "^C7-*#\n"},
    {"PageC", "C", "--html", "<span class=\"f15\">═■█</span>\n"},
};

void PrintTo(const CharacterSetCase& c, std::ostream* out) {
    *out << c.name;
}

class PreviewCharacterSet : public ::testing::TestWithParam<CharacterSetCase> {};

TEST_P(PreviewCharacterSet, FollowsTheLocale) {
#ifdef _WIN32
    if (std::string(GetParam().locale) != "C.UTF-8" && std::string(GetParam().option) != "--html") {
        GTEST_SKIP() << "on Windows the screen's glyphs are Unicode whatever the locale, as the "
                        "live screen's are";
    }
#endif
    fixture::TempDir dir;
    fixture::WriteFile(dir / "B.ASC", "\0037\315\376\333\r\n");  // colour code, 7, three glyphs
    std::vector<std::string> arguments = {dir / "B.ASC"};
    if (GetParam().option[0] != '\0') arguments.insert(arguments.begin(), GetParam().option);
    program_run::Outcome shown = Show(arguments, {{"LC_ALL", GetParam().locale}});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_NE(shown.output.find(GetParam().shown), std::string::npos) << shown.output;
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewCharacterSet, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample BBS made from its description, edited by the replacements (each text replaced
// everywhere), and run; returns its bulletin with the date line fixed at the sample's morning.
std::string SampleBulletin(const fixture::TempDir& dir,
                           const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    std::string description = fixture::ReadFile(POSTPEAK_SOURCE_DIR "/examples/sample-bbs.txt");
    for (const auto& [from, to] : edits) {
        for (size_t at = description.find(from); at != std::string::npos;
             at = description.find(from, at + to.size())) {
            description.replace(at, from.size(), to);
        }
    }
    fixture::WriteFile(dir / "sample-bbs.txt", description);
    std::string sample = dir / "sample";
    program_run::Outcome made = program_run::Run(
        {.arguments = {dir / "sample-bbs.txt", sample}, .binary = POSTPEAK_MAKE_SAMPLE_BBS});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    program_run::Outcome run =
        program_run::Run({.workingDirectory = sample,
                          .arguments = {"C:\\POD\\POSTPEAK.CFG"},
                          .environment = {{"POSTPEAK_DRIVE_C", sample + "/c"}}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    std::string bulletin = fixture::ReadFile(sample + "/c/pod/bullets/TOPPOSTS.ASC");
    size_t date = bulletin.find("As Of ");
    EXPECT_NE(date, std::string::npos) << "no date line in the sample's bulletin";
    if (date == std::string::npos) return bulletin;
    bulletin.replace(date, bulletin.find('\r', date) - date,
                     "As Of Saturday October 15, 1994 at 04:30:00");
    fixture::WriteFile(dir / "TOPPOSTS.ASC", bulletin);
    return dir / "TOPPOSTS.ASC";
}

// Through pyte: the expected screen (tests/expected/preview_sample.txt) is what
// tests/support/ansi_screen.py prints, the rows as text, the colour of each character, then the
// background of each row, black across all 80 columns.
TEST(PreviewOfSampleBulletin, MatchesTheExpectedScreen) {
    if (program_run::Run({.arguments = {"-c", "import pyte"}, .binary = kPython}).exitCode != 0) {
        GTEST_SKIP() << kPython << " cannot import pyte (Debian: python3-pyte), so there is no "
                     << "terminal to draw the preview on";
    }
    fixture::TempDir dir;
    std::string bulletin = SampleBulletin(dir);
    ASSERT_FALSE(HasFailure());
    std::string ansi = dir / "preview.ans";
    program_run::Outcome shown =
        program_run::Run({.arguments = {bulletin}, .binary = POSTPEAK_SHOW, .outputPath = ansi});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    program_run::Outcome screen =
        program_run::Run({.arguments = {POSTPEAK_SOURCE_DIR "/tests/support/ansi_screen.py", ansi},
                          .binary = kPython});
    ASSERT_EQ(screen.exitCode, 0) << screen.errors;
    EXPECT_EQ(screen.output,
              fixture::ReadFile(POSTPEAK_SOURCE_DIR "/tests/expected/preview_sample.txt"));
}

// The page in headless Chromium, with the font the page names first (Debian: chromium,
// fonts-dejavu-core). As root Chromium's sandbox cannot start, so it runs without it there.
class PreviewPage : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
            if (std::filesystem::exists(candidate)) browser_ = candidate;
        }
        if (browser_.empty()) {
            GTEST_SKIP() << "no /usr/bin/chromium (Debian: chromium) to show the page in";
        }
        if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")) {
            GTEST_SKIP() << "no DejaVu Sans Mono (Debian: fonts-dejavu-core), the font the "
                         << "reference picture was drawn in";
        }
    }

    // Chromium on the page, with the arguments that make it write what is wanted.
    program_run::Outcome Browse(const std::string& page, std::vector<std::string> arguments) {
        std::vector<std::string> common = {"--headless",
                                           "--disable-gpu",
                                           "--disable-lcd-text",
                                           "--hide-scrollbars",
                                           "--force-device-scale-factor=1",
                                           "--no-first-run",
                                           "--user-data-dir=" + (dir_ / "profile")};
#ifndef _WIN32
        if (geteuid() == 0) common.push_back("--no-sandbox");
#endif
        arguments.insert(arguments.begin(), common.begin(), common.end());
        arguments.push_back("file://" + page);
        return program_run::Run(
            {.arguments = arguments, .environment = {{"HOME", dir_.path()}}, .binary = browser_});
    }

    // The preview's page of the bulletin, written into the test's directory.
    std::string Page(const std::string& bulletin) {
        std::string page = dir_ / "top.html";
        program_run::Outcome shown = program_run::Run(
            {.arguments = {"--html", bulletin}, .binary = POSTPEAK_SHOW, .outputPath = page});
        EXPECT_EQ(shown.exitCode, 0) << shown.errors;
        return page;
    }

    std::string browser_;
    fixture::TempDir dir_;
};

std::string Hex(const page_view::Rgb& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// The colours at named cells against the palette, then the whole picture against
// tests/expected/preview_sample_page.png. A picture that differs is left in the test's working
// directory (in the build tree) to be looked at, and kept as the reference if it is right.
TEST_F(PreviewPage, SampleShowsInThePaletteAsTheReference) {
    if (program_run::Run({.arguments = {"-c", "import zlib"}, .binary = kPython}).exitCode != 0) {
        GTEST_SKIP() << kPython << " cannot be run to read the picture";
    }
    std::string page = Page(SampleBulletin(dir_));
    ASSERT_FALSE(HasFailure());
    std::string shot = dir_ / "shot.png";
    program_run::Outcome browsed = Browse(page, {"--window-size=1024,480", "--screenshot=" + shot});
    if (browsed.exitCode != 0 || !std::filesystem::exists(shot)) {
        GTEST_SKIP() << browser_ << " could not start or take the picture (exit code "
                     << browsed.exitCode << "): " << browsed.errors.substr(0, 2000);
    }
    const auto& palette = page_view::kPalette;
    std::vector<std::string> checks = {
        POSTPEAK_SOURCE_DIR "/tests/support/page_picture.py", shot,
        POSTPEAK_SOURCE_DIR "/tests/expected/preview_sample_page.png", "15",
        // Rows and columns from 1: the screen's black past the text and past the frame's end,
        // a rank's white digit and its light cyan bracket, a count's yellow, the frame's light
        // blue double line, and the foot line's light magenta at its end.
        "10:40:" + Hex(palette[0]) + ":fill", "1:80:" + Hex(palette[0]) + ":fill",
        "7:2:" + Hex(palette[15]) + ":text", "7:1:" + Hex(palette[11]) + ":text",
        "7:50:" + Hex(palette[14]) + ":text", "1:1:" + Hex(palette[9]) + ":text",
        "14:79:" + Hex(palette[13]) + ":text"};
    program_run::Outcome checked = program_run::Run({.arguments = checks, .binary = kPython});
    if (checked.exitCode != 0) {
        std::filesystem::copy_file(shot, "preview_sample_page.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors << "the picture is kept in "
                                   << std::filesystem::absolute("preview_sample_page.png");
}

// A board whose name is markup: the browser shows its characters, and no element comes of it.
TEST_F(PreviewPage, HostileBoardNameShowsAsText) {
    const std::string name = "</pre><script>alert(1)</script>";
    std::string page = Page(SampleBulletin(
        dir_, {{"^C4Gen^C1eral", name}, {"posted on General", "posted on " + name}}));
    ASSERT_FALSE(HasFailure());
    program_run::Outcome browsed = Browse(page, {"--dump-dom"});
    if (browsed.exitCode != 0 || browsed.output.find("<pre>") == std::string::npos) {
        GTEST_SKIP() << browser_ << " could not start or load the page (exit code "
                     << browsed.exitCode << "): " << browsed.errors.substr(0, 2000);
    }
    // The page as the browser parsed it, written out again: the name as escaped text in the
    // first rank line, and no element but the page's own.
    const std::string& dom = browsed.output;
    EXPECT_NE(dom.find(")   &lt;/pre&gt;&lt;script&gt;alert(1)&lt;/script&gt;   "),
              std::string::npos)
        << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("</pre>"), dom.rfind("</pre>")) << dom;
}

}  // namespace
