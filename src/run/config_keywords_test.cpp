// Every keyword of the configuration is named wherever a sysop looks one up: --help, the README's
// table, postpeak.cfg(5) and the example configuration.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "run/config.h"
#include "run/info_request.h"

namespace {

std::string SourceFile(const std::string& name) {
    std::ifstream in(std::string(POSTPEAK_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's table of keywords: its rows, from the header that names the keyword column.
std::string ReadmeTable(const std::string& readme) {
    size_t start = readme.find("| `OUTPUTFILE path`");
    size_t header = readme.rfind("\n|", start);
    size_t end = readme.find("\n\n", start);
    return start == std::string::npos ? std::string() : readme.substr(header, end - header);
}

// The manual's text without its font changes (\fB, \fR, \fP, \fI) and escapes (\e).
std::string ManText(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\f[BRPI])"), "");
    return std::regex_replace(text, std::regex(R"(\\e)"), "\\");
}

// Whether the text names the keyword as a word, or within a range of node keywords written
// "NODE2BBSDIR dir ... NODE5BBSDIR dir" or "NODE1BBSDIR dir to NODE5BBSDIR dir".
bool Names(const std::string& text, std::string_view keyword) {
    if (std::regex_search(text,
                          std::regex("(^|[^A-Z0-9])" + std::string(keyword) + "($|[^A-Z0-9])"))) {
        return true;
    }
    std::smatch node;
    std::string word(keyword);
    if (!std::regex_match(word, node, std::regex("NODE([1-9])BBSDIR"))) return false;
    int n = node[1].str()[0] - '0';
    std::regex range(R"(NODE([1-9])BBSDIR[^\n]*?(\.\.\.| to )[^\n]*?NODE([1-9])BBSDIR)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), range);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1].str()[0] - '0' <= n && n <= (*it)[3].str()[0] - '0') return true;
    }
    return false;
}

TEST(ConfigurationKeywords, EveryOneIsInTheHelpTheReadmeTheManualAndTheExample) {
    const std::string readme = ReadmeTable(SourceFile("README.md"));
    ASSERT_FALSE(readme.empty()) << "the README's table of keywords";
    const struct {
        const char* where;
        std::string text;
    } places[] = {
        {"--help", info_request::HelpText()},
        {"README.md", readme},
        {"man/postpeak.cfg.5", ManText(SourceFile("man/postpeak.cfg.5"))},
        {"examples/postpeak.cfg", SourceFile("examples/postpeak.cfg")},
    };
    std::vector<std::string_view> keywords = config::KeywordWords();
    ASSERT_GT(keywords.size(), 20u);
    for (const auto& place : places) {
        ASSERT_FALSE(place.text.empty()) << place.where;
        for (std::string_view keyword : keywords) {
            EXPECT_TRUE(Names(place.text, keyword)) << keyword << " is not in " << place.where;
        }
    }
}

// The check itself: a keyword inside a longer word is not named, and a range covers its middle.
TEST(ConfigurationKeywords, AKeywordIsNamedAsAWordOrInARangeOfNodes) {
    EXPECT_TRUE(Names("set TOPSL 5", "TOPSL"));
    EXPECT_FALSE(Names("set XTOPSL 5", "TOPSL"));
    EXPECT_FALSE(Names("LINECOLORS", "LINECOLOR"));
    EXPECT_TRUE(Names("`NODE2BBSDIR dir` ... `NODE5BBSDIR dir`", "NODE4BBSDIR"));
    EXPECT_FALSE(Names("`NODE2BBSDIR dir` ... `NODE3BBSDIR dir`", "NODE4BBSDIR"));
    EXPECT_FALSE(Names("NODE2BBSDIR\n...\nNODE5BBSDIR", "NODE4BBSDIR"));
}

}  // namespace
