// The sources keep the host layer's promise: only src/host/os/ includes a header of the operating
// system; everything else of src/ includes the C++ standard library's, the compiler's vector
// intrinsics, GoogleTest (in tests) and the project's own headers. And no source stands directly in
// src/host/, whose files are in its folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names are compared whole, exactly as written between the brackets, so `cstdint` passes while
// `stdint.h` is refused. A standard or intrinsics header that is not listed counts as the host's
// until it is added here.
const std::set<std::string> kAllowedHeaders = {
    // The C++ standard library (C++20).
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono",
    "codecvt", "compare", "complex", "concepts", "condition_variable", "coroutine", "deque",
    "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional",
    "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
    "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new",
    "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span", "sstream",
    "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream",
    "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map",
    "unordered_set", "utility", "valarray", "variant", "vector", "version",
    // Its C headers.
    "cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale", "cmath",
    "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime",
    "cuchar", "cwchar", "cwctype",
    // The compiler's vector intrinsics.
    "immintrin.h", "emmintrin.h"};

// The anchor at the line's start keeps out an include behind `//`, while the blanks allowed around
// `#` still catch an indented or spaced directive. Group 1 is the opening mark, group 2 the
// header's name.
const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

// One directive as found. The file is a path from the source tree's top with forward slashes, the
// form Complaint tests its prefix against; the line counts from 1 and serves only the failure
// message.
struct Include {
    std::string file;
    int line = 0;
    bool angled = false;
    std::string header;
};

// Reads line by line without preprocessing, so includes in every `#if` branch are found, whichever
// platform runs the test.
std::vector<Include> IncludesOf(const fs::path& file, const fs::path& source) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, kInclude)) {
            // generic_string gives forward slashes on Windows too; with backslashes the
            // `src/host/os/` prefix would never match. The header is copied out of the match,
            // which points into text and goes stale at the next getline.
            includes.push_back(Include{fs::relative(file, source).generic_string(), line,
                                       match[1] == "<", match[2]});
        }
    }
    return includes;
}

// The extension is compared with its dot and its case. A source of another kind is passed over by
// the walk until its extension is added here.
bool IsSource(const fs::path& path) {
    std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".rc";
}

// The rule, for an include of file (a path from the source tree's top).
std::string Complaint(const Include& include, const fs::path& source) {
    // Files of the os folder are exempt from everything below, quoted headers included. An empty
    // string means the include is allowed.
    if (include.file.starts_with("src/host/os/")) return "";
    bool test = include.file.ends_with("_test.cpp");
    // Quoted names are looked up on disk from src/, not from the including file's folder:
    // `text_file.h` quoted in src/host/files/ is sought as src/text_file.h, so the full
    // `host/files/text_file.h` is needed.
    if (!include.angled) {
        // The project's own: from src/, or the tests' support from tests/.
        if (fs::exists(source / "src" / include.header)) return "";
        if (test && fs::exists(source / "tests" / include.header)) return "";
        return "a quoted header that is not the project's";
    }
    if (kAllowedHeaders.count(include.header) != 0) return "";
    if (test && include.header == "gtest/gtest.h") return "";
    return "a header of the host outside src/host/os/";
}

// EXPECT_EQ does not stop the test, so one run lists every offending include with its file and
// line.
TEST(SourceLayout, OnlyTheHostsOwnFolderIncludesTheHostsHeaders) {
    const fs::path source = POSTPEAK_SOURCE_DIR;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source / "src")) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        ++files;
        for (const Include& include : IncludesOf(entry.path(), source)) {
            std::string complaint = Complaint(include, source);
            EXPECT_EQ(complaint, "")
                << include.file << ":" << include.line << ": <" << include.header << ">";
        }
    }
    // A walk that met no sources would check nothing and pass; this floor makes a wrong directory
    // or a broken filter fail.
    EXPECT_GT(files, 100);
}

// The including files are only strings and need not exist, but the allowed quoted headers must:
// src/host/files/text_file.h and tests/support/fixture.h. Moving either means changing its case.
TEST(SourceLayout, TheRuleTellsTheHostsHeadersFromTheStandardLibrarys) {
    const fs::path source = POSTPEAK_SOURCE_DIR;
    struct Case {
        Include include;
        bool allowed;
    } cases[] = {
        {{"src/host/os/file_io_posix.cpp", 1, true, "unistd.h"}, true},
        {{"src/host/files/text_file.cpp", 1, true, "unistd.h"}, false},
        {{"src/host/screen/terminal.cpp", 1, true, "windows.h"}, false},
        {{"src/counting/log_text.cpp", 1, true, "immintrin.h"}, true},
        {{"src/run/config.cpp", 1, true, "string_view"}, true},
        {{"src/run/config.cpp", 1, true, "gtest/gtest.h"}, false},
        {{"src/run/config_test.cpp", 1, true, "gtest/gtest.h"}, true},
        {{"src/run/config.cpp", 1, false, "host/files/text_file.h"}, true},
        {{"src/run/config.cpp", 1, false, "sys/stat.h"}, false},
        {{"src/run/config_test.cpp", 1, false, "support/fixture.h"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Complaint(c.include, source).empty(), c.allowed)
            << c.include.file << " <" << c.include.header << ">";
    }
}

// The iterator does not descend, so only direct entries are judged, and any that is not a
// directory fails, whatever its extension.
TEST(SourceLayout, NoSourceStandsDirectlyInTheHostLayer) {
    const fs::path host = fs::path(POSTPEAK_SOURCE_DIR) / "src/host";
    for (const auto& entry : fs::directory_iterator(host)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path().filename().string();
    }
}

}  // namespace
