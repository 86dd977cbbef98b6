/*
 * Holds the numbering of source files together across three places: the list behind
 * SourceFileNumber, the README's table and the sources that raise RunErrors. The README and the
 * sources are read from disk when the tests run, so the source tree must be present. The last test
 * covers the other way out of CheckOutcome, the keyboard break.
 */
#include "support/run_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/os/run_codes.h"
#include "support/console.h"
#include "support/fixture.h"
#include "support/run_end.h"
#include "support/test_helpers.h"

namespace {

const std::string kSourceDir = POSTPEAK_SOURCE_DIR;

// The README's table of source file numbers, under "## RUNERROR.LOG": path below the source
// directory (src/run/main.cpp) to the number as written (0001).
std::map<std::string, std::string> ReadmeSourceFiles() {
    std::istringstream readme(fixture::ReadFile(kSourceDir + "/README.md"));
    // Group 1 is the number, group 2 the path; the table's heading and divider rows do not match
    // and drop out.
    const std::regex row(R"(^\| ([0-9A-F]{4}) \| (src/\S+) \|\s*$)");
    std::map<std::string, std::string> files;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        // Another second-level heading ends the section, while a "### " heading leaves it open,
        // its third character being no blank.
        if (line.rfind("## ", 0) == 0) inSection = line == "## RUNERROR.LOG";
        std::smatch match;
        if (inSection && std::regex_match(line, match, row)) files[match[2]] = match[1];
    }
    return files;
}

std::string FourHexDigits(unsigned value) {
    std::ostringstream text;
    text << std::uppercase << std::hex;
    // The width holds for the next output only, so it is set right before the value.
    text.width(4);
    text.fill('0');
    text << value;
    return text.str();
}

TEST(SourceFileNumber, IsTheNumberTheReadmeGivesTheFile) {
    const std::map<std::string, std::string> files = ReadmeSourceFiles();
    // Fatal, because with an empty table the loops below would pass without checking anything.
    ASSERT_FALSE(files.empty()) << "no table of source files under \"## RUNERROR.LOG\"";
    std::vector<std::string> numbers;
    for (const auto& [path, number] : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FourHexDigits(run_error::SourceFileNumber((kSourceDir + "/" + path).c_str())),
                  number);
        numbers.push_back(number);
    }
    // Numbered from 1 without a gap, each number once.
    std::sort(numbers.begin(), numbers.end());
    // Sorting as text gives numeric order, as the numbers are equally long and digits sort before
    // A-F. A gap or a repeat shows up here: 0001, 0002, 0002 fails at the third place.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], FourHexDigits(i + 1));
}

TEST(SourceFileNumber, MatchesWholeNamesOnly) {
    EXPECT_EQ(run_error::SourceFileNumber("/home/sysop/postpeak/src/run/main.cpp"), 1);
    // The whole path equals the entry, so no slash is needed in front of it.
    EXPECT_EQ(run_error::SourceFileNumber("run/main.cpp"), 1);
    EXPECT_EQ(run_error::SourceFileNumber("/src/run/domain.cpp"), 0);
    EXPECT_EQ(run_error::SourceFileNumber("/src/run/main.cpp.orig"), 0);
    EXPECT_EQ(run_error::SourceFileNumber(""), 0);
}

// A file that raises a RunError without a number reports location 0000, which points nowhere.
TEST(SourceFileNumber, EveryFileThatRaisesARunErrorHasOne) {
    const std::map<std::string, std::string> listed = ReadmeSourceFiles();
    const std::regex raises(R"(\b(CheckOutcome|RaiseRunError|SourceFileNumber)\()");
    int raising = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir + "/src")) {
        const std::string path = entry.path().generic_string();  // "/" on Windows too
        const std::string relative = path.substr(kSourceDir.size() + 1);
        const std::string extension = entry.path().extension().string();
        // Tests are left out, and so is run_error itself, whose files define the functions
        // searched for.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
            relative.ends_with("_test.cpp") || relative.starts_with("src/support/run_error.")) {
            continue;
        }
        if (!std::regex_search(fixture::ReadFile(path), raises)) continue;
        ++raising;
        SCOPED_TRACE(relative);
        EXPECT_NE(run_error::SourceFileNumber(path.c_str()), 0)
            << "append it to kSourceFiles in src/support/run_error.cpp";
        EXPECT_TRUE(listed.count(relative) != 0) << "append it to the README's table";
    }
    // Guards against a search that finds nothing, which would let the loop pass unnoticed.
    EXPECT_GT(raising, 5);
}

// A file operation that a keyboard break stopped ends the run as the break ends it at a console
// write: the caret, a line end, 255, and no RunError to report.
TEST(CheckOutcome, AKeyboardBreakIsTheBreaksEndNotARunError) {
    console::SetupConsole();
    console::WriteText("[> working");
    try {
        run_error::CheckOutcome(kKeyboardBreak);
        // Reached only if CheckOutcome returns. RunStop and RunError are unrelated types, so the
        // catch that runs tells which end was taken.
        ADD_FAILURE() << "no end of the run";
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.exitCode, 255);
    } catch (const RunError& error) {
        ADD_FAILURE() << "reported as run-time error " << error.code;
    }
    EXPECT_EQ(test_helpers::Row(1), "[> working^C");
    EXPECT_EQ(console::CursorRow(), 2);
    EXPECT_EQ(console::CursorColumn(), 1);
}

}  // namespace
